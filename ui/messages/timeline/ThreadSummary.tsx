import { formatClock } from '../../foundation/shared/formatClock';
import { PersonAvatar } from './PersonAvatar';
import { replyCountText } from './rows';
import type { Message } from './types';

/** The line under a thread's root: recent repliers, the reply count and the last reply's time. */
export function ThreadSummary(props: {
  message: Message;
  nameOf: (userId: string) => string;
  onOpen: () => void;
}) {
  const count = replyCountText(props.message.reply_count);
  const repliers = (props.message.recent_reply_user_ids ?? []).slice(0, 3);
  return (
    <button
      type="button"
      onClick={props.onOpen}
      aria-label={`Open thread, ${count}`}
      className="mt-1 flex items-center gap-2 rounded px-1 py-0.5 text-sm hover:bg-neutral-100"
    >
      <span className="flex -space-x-1.5">
        {repliers.map((id) => (
          <PersonAvatar key={id} name={props.nameOf(id)} size="xs" />
        ))}
      </span>
      <span className="font-semibold text-[var(--bb-space-ocean,#1d5f8a)]">{count}</span>
      {props.message.last_reply_at && (
        <span className="text-xs text-neutral-600">
          Last reply {formatClock(props.message.last_reply_at)}
        </span>
      )}
    </button>
  );
}
