import type { Message } from './types';

/**
 * The id of the first message that arrived since the person last read the channel, given how many
 * were unread when it opened. The service counts top-level messages by others (deleted ones too),
 * so the same ones are counted here, newest first; none when nothing was unread or when the unread
 * ones reach back past the loaded messages' oldest end while older ones remain unloaded.
 */
export function firstUnreadId(
  messages: readonly Message[],
  unreadCount: number,
  selfId: string,
  hasMore: boolean,
): string | null {
  if (unreadCount <= 0) return null;
  let seen = 0;
  let last: string | null = null;
  for (const message of messages) {
    if (message.parent_id !== null || message.user_id === selfId) continue;
    seen += 1;
    last = message.id;
    if (seen === unreadCount) return message.id;
  }
  // Fewer loaded than unread: everything loaded is new; mark the oldest only when it is the start.
  return hasMore ? null : last;
}
