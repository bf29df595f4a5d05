import { useMemo, useState } from 'react';
import {
  listFileMessages,
  listHighlights,
  type PanelPage,
} from '../../foundation/chat/endpoints/channels';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { Spinner } from '../../foundation/shared/Spinner';
import { useFreshWhileCached } from '../../foundation/shared/useFreshWhileCached';
import { displayName } from '../../foundation/space/rules/displayName';
import { useSpace } from '../../foundation/space/useSpace';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import { appendPage, emptyPanelTexts, olderCursor } from './panelList';
import { PanelMessageRow } from './PanelMessageRow';
import { PanelNotice } from './PanelNotice';

const reads = { highlights: listHighlights, files: listFileMessages } as const;

/** A channel's highlights or files, newest first, a page at a time; read afresh on opening. */
export function PanelMessageList(props: {
  kind: 'highlights' | 'files';
  channelId: string;
  onJump: (messageId: string) => void;
  onOpenThread: (rootId: string) => void;
}) {
  const { kind, channelId } = props;
  const { members } = useSpace();
  const { chat } = useTimelineServices();
  const [olderError, setOlderError] = useState<string | null>(null);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const read = reads[kind];
  const first = useFreshWhileCached<PanelPage>({
    key: `${channelId}:${kind}`,
    load: () => read(chat, channelId),
  });
  const page = first.data;
  const memberNames = useMemo(() => members.map((member) => displayName(member.user)), [members]);
  const people = useMemo(
    () => new Map(members.map((member) => [member.user.id, member.user])),
    [members],
  );

  async function showOlder() {
    const cursor = page && olderCursor(page.messages);
    if (!cursor || loadingOlder) return;
    setLoadingOlder(true);
    setOlderError(null);
    try {
      const older = await read(chat, channelId, cursor);
      first.update(
        (current) =>
          current && {
            messages: appendPage(current.messages, older.messages),
            hasMore: older.hasMore,
          },
      );
    } catch (thrown) {
      setOlderError(errorMessage(thrown));
    } finally {
      setLoadingOlder(false);
    }
  }

  const error = first.error ?? olderError;
  const retry = () => {
    setOlderError(null);
    void first.reload();
  };
  return (
    <div className="flex flex-col">
      {error && <PanelNotice text={error} onRetry={retry} />}
      {!page && !error && (
        <div className="flex justify-center py-8">
          <Spinner size={20} label="Loading" />
        </div>
      )}
      {page && page.messages.length === 0 && (
        <div className="px-6 py-10 text-center">
          <p className="font-bold">{emptyPanelTexts[kind].title}</p>
          <p className="mt-1 text-sm text-neutral-600">{emptyPanelTexts[kind].text}</p>
        </div>
      )}
      {page && page.messages.length > 0 && (
        <ul className="flex flex-col gap-1 p-2">
          {page.messages.map((message) => {
            const author = people.get(message.user_id);
            return (
              <PanelMessageRow
                key={message.id}
                message={message}
                authorName={author ? displayName(author) : 'Someone'}
                authorAvatarUrl={author?.avatar_url ?? null}
                mentionNames={memberNames}
                onJump={props.onJump}
                onOpenThread={props.onOpenThread}
              />
            );
          })}
        </ul>
      )}
      {page?.hasMore && (
        <button
          type="button"
          disabled={loadingOlder}
          onClick={() => void showOlder()}
          className="mx-auto mb-4 flex items-center gap-2 rounded-lg px-3 py-1.5 text-sm font-semibold hover:bg-neutral-100 focus-visible:outline-2"
        >
          {loadingOlder && <Spinner />}
          Show older
        </button>
      )}
    </div>
  );
}
