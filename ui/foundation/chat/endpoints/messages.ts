import type { ChatApi } from '../ChatApi';
import { nullable, record, text } from '../shape';
import { postChecked, postIgnoringAnswer, segment } from './call';

// The chat service's calls on one stored message.

/** POST /messages/{messageId}/reactions: adds the caller's `emoji`, or takes it back. */
export function toggleReaction(api: ChatApi, messageId: string, emoji: string): Promise<void> {
  return postIgnoringAnswer(api, `/messages/${segment(messageId)}/reactions`, { emoji });
}

/** POST /messages/{messageId}/edit: yields the stored text and edit time. */
export async function editMessage(
  api: ChatApi,
  messageId: string,
  body: string,
  mentionUserIds: string[],
): Promise<{ body: string; edited_at: string | null }> {
  const path = `/messages/${segment(messageId)}/edit`;
  const answer = await postChecked(
    api,
    path,
    { body, mentionUserIds },
    record({ message: record({ body: text, edited_at: nullable(text) }) }),
  );
  return answer.message;
}

/** POST /messages/{messageId}/delete. */
export function deleteMessage(api: ChatApi, messageId: string): Promise<void> {
  return postIgnoringAnswer(api, `/messages/${segment(messageId)}/delete`);
}
