import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isDesktop } from '@hearthkit/core';
import { openUrl } from '@hearthkit/opener';
import { useNavigate } from 'react-router';
import { Spinner } from '../../foundation/shared/Spinner';
import { channelInText } from '../../foundation/space/rules/channelLabel';
import { isAdministrative } from '../../foundation/space/rules/roles';
import { useSpace } from '../../foundation/space/useSpace';
import { useSession } from '../../foundation/session/useSession';
import { MessageTextProvider, openInNewWindow } from '../format/MessageTextContext';
import { ConversationView, type FocusRequest } from '../timeline/ConversationView';
import { channelPlaceholder, timelineRows } from '../timeline/rows';
import { useChannelTimeline } from '../timeline/useChannelTimeline';
import { firstUnreadId } from '../timeline/unreadDivider';
import { useReadMarking } from '../timeline/useReadMarking';
import { ErrorBanner } from '../../foundation/shared/ErrorBanner';

/** The notice shown for a jump that did not find its message. */
const jumpNotices = {
  gone: "That message isn't in this channel anymore.",
  too_far: 'That message is too far back to jump to. Scroll up to find it.',
} as const;

/**
 * One channel's timeline and composer, with its notices; build a fresh one per channel (keyed by
 * the channel id) so that nothing of another channel's timeline carries over.
 */
export function ChannelView(props: {
  channelId: string;
  jumpRequest?: FocusRequest | null;
  /** Opens a message's thread (beside the timeline). */
  onOpenThread?: (messageId: string) => void;
}) {
  const { channelId } = props;
  const space = useSpace();
  const { session } = useSession();
  const navigate = useNavigate();
  const selfId = session?.user.id ?? '';
  const channel = space.channels.find((candidate) => candidate.id === channelId) ?? null;
  const markRead = useReadMarking(channelId, channel?.is_member ?? false, space);
  const timeline = useChannelTimeline({
    channelId,
    known: channel !== null,
    onNewMessage: (message) => markRead(message.id),
  });
  // The "New" line goes above the first message that was unread when the channel opened: the
  // count is taken before opening marks the channel read, the place once the first load is in.
  const [unreadAtOpen, setUnreadAtOpen] = useState<number | null>(channel?.unread_count ?? null);
  if (unreadAtOpen === null && channel) setUnreadAtOpen(channel.unread_count);
  const [firstUnread, setFirstUnread] = useState<string | null | undefined>(undefined);
  if (firstUnread === undefined && unreadAtOpen !== null && !timeline.loading) {
    setFirstUnread(firstUnreadId(timeline.messages, unreadAtOpen, selfId, timeline.hasMore));
  }
  const rows = useMemo(
    () => timelineRows(timeline.pending, timeline.messages),
    [timeline.pending, timeline.messages],
  );

  const [jumpNotice, setJumpNotice] = useState<string | null>(null);
  const [focus, setFocus] = useState<FocusRequest | null>(null);
  const jumpKey = useRef<string | null>(null);
  const { loadThrough, loading } = timeline;
  const request = props.jumpRequest;
  useEffect(() => {
    if (!request || loading || jumpKey.current === request.key) return;
    jumpKey.current = request.key;
    void loadThrough(request.messageId).then((outcome) => {
      // A newer request (or leaving the channel) makes this answer stale.
      if (jumpKey.current !== request.key) return;
      if (outcome === 'found') {
        setJumpNotice(null);
        setFocus(request);
      } else {
        setJumpNotice(jumpNotices[outcome]);
      }
    });
  }, [request, loading, loadThrough]);
  useEffect(
    () => () => {
      jumpKey.current = null;
    },
    [],
  );

  const { send } = timeline;
  const textEnvironment = useMemo(
    () => ({
      spaceId: space.spaceId,
      channels: space.channels,
      navigate: (path: string) => navigate(path),
      // Inside the desktop app links open in the system browser; the web build opens a window.
      openUrl: isDesktop() ? openUrl : openInNewWindow,
    }),
    [space.spaceId, space.channels, navigate],
  );
  const onEndReached = useCallback(() => void timeline.loadOlder(), [timeline]);

  if (!space.loading && !space.error && !channel) {
    return (
      <div className="flex flex-1 flex-col items-center justify-center p-8 text-center">
        <p className="font-bold">This conversation isn't available</p>
        <p className="text-sm text-neutral-600">
          It may have been removed, or you may no longer have access.
        </p>
      </div>
    );
  }
  if (!channel) {
    return (
      <div className="flex flex-1 items-center justify-center">
        <Spinner size={24} label="Loading messages" />
      </div>
    );
  }

  const aloneHere = space.members.length === 1 && isAdministrative(space.role);
  const aboveList = (
    <>
      {space.error && (
        <ErrorBanner
          message={space.error}
          onRetry={() => void space.refresh()}
          className="mx-4 mt-2"
        />
      )}
      {jumpNotice && (
        <p role="status" className="bg-amber-50 px-5 py-2 text-sm">
          {jumpNotice}
        </p>
      )}
      {aloneHere && (
        <div className="flex items-center gap-3 bg-neutral-50 px-5 py-2 text-sm">
          <span className="flex-1">It's just you here so far.</span>
          <button
            type="button"
            onClick={() => navigate(`/s/${space.spaceId}/people`)}
            className="font-semibold underline"
          >
            Invite your team
          </button>
        </div>
      )}
    </>
  );

  return (
    <MessageTextProvider value={textEnvironment}>
      <ConversationView
        channelId={channelId}
        selfId={selfId}
        rows={rows}
        loading={timeline.loading}
        loadingLabel="Loading messages"
        error={timeline.error}
        onRetryLoad={() => void timeline.reload()}
        aboveList={aboveList}
        emptyTitle="Nothing here yet"
        emptyBody="Send the first message."
        loadingMore={timeline.loadingMore}
        onEndReached={onEndReached}
        composer={{
          placeholder: channelPlaceholder(channelInText(channel)),
          onSend: send,
          parentId: null,
          inThread: false,
        }}
        canReact={channel.is_member}
        onRetry={timeline.retry}
        onDiscard={timeline.discard}
        firstUnreadId={firstUnread ?? null}
        onOpenThread={props.onOpenThread}
        setMessages={timeline.setMessages}
        focusRequest={focus}
      />
    </MessageTextProvider>
  );
}
