import type { Message } from '../timeline/types';

/**
 * Finds the root of the thread a message belongs to: the message itself when it is top-level,
 * else its parent; null when a read finds nothing.
 */
export async function findThreadRoot(
  messageId: string,
  oneMessage: (id: string) => Promise<Message | null>,
): Promise<Message | null> {
  const found = await oneMessage(messageId);
  if (!found?.parent_id) return found;
  return oneMessage(found.parent_id);
}

/** The replies of a thread list, without its root. */
export function repliesOf(list: readonly Message[], rootId: string | null): Message[] {
  return list.filter((message) => message.id !== rootId);
}
