import { isDesktop } from '@hearthkit/core';
import { openUrl } from '@hearthkit/opener';
import { useMemo } from 'react';
import { useNavigate } from 'react-router';
import { useSession } from '../../foundation/session/useSession';
import { useSpace } from '../../foundation/space/useSpace';
import { MessageTextProvider, openInNewWindow } from '../format/MessageTextContext';
import { ConversationView } from '../timeline/ConversationView';
import { timelineRows } from '../timeline/rows';
import { useThreadTimeline } from './useThreadTimeline';

/**
 * One thread: its root at the top, the replies below in time order, "Show more replies" while
 * more exist, and a composer that answers in the thread. Build a fresh one per message id.
 */
export function ThreadView({ messageId }: { messageId: string }) {
  const space = useSpace();
  const { session } = useSession();
  const navigate = useNavigate();
  const thread = useThreadTimeline(messageId);
  const rows = useMemo(
    () => timelineRows(thread.pending, thread.messages),
    [thread.pending, thread.messages],
  );
  const textEnvironment = useMemo(
    () => ({
      spaceId: space.spaceId,
      channels: space.channels,
      navigate: (path: string) => navigate(path),
      openUrl: isDesktop() ? openUrl : openInNewWindow,
    }),
    [space.spaceId, space.channels, navigate],
  );
  const { root } = thread;

  return (
    <MessageTextProvider value={textEnvironment}>
      <ConversationView
        channelId={root?.channel_id ?? ''}
        selfId={session?.user.id ?? ''}
        rows={rows}
        loading={thread.loading}
        loadingLabel="Loading thread"
        error={thread.error}
        onRetryLoad={() => void thread.reload()}
        emptyTitle="This thread isn't available"
        emptyBody=""
        loadingMore={false}
        onEndReached={() => undefined}
        aboveComposer={
          thread.hasMore && (
            <div className="flex justify-center py-2">
              <button
                type="button"
                disabled={thread.loadingMore}
                onClick={() => void thread.loadMore()}
                className="rounded-lg border border-neutral-300 px-3 py-1 text-sm font-semibold hover:bg-neutral-50"
              >
                Show more replies
              </button>
            </div>
          )
        }
        composer={
          root
            ? {
                placeholder: 'Reply to thread',
                onSend: thread.send,
                parentId: root.id,
                inThread: true,
              }
            : null
        }
        canReact
        onRetry={thread.retry}
        onDiscard={thread.discard}
        setMessages={thread.setMessages}
      />
    </MessageTextProvider>
  );
}
