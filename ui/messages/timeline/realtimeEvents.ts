import type { Message, MessageDeletion, ReactionChange } from './types';

/** What a channel timeline does with one event of its realtime topic. */
export type TimelineEventAction =
  | { kind: 'ignore' }
  | { kind: 'refetch'; id: string }
  | { kind: 'create'; message: Message }
  | { kind: 'update'; message: Partial<Message> & Pick<Message, 'id'> }
  | { kind: 'delete'; deletion: MessageDeletion }
  | { kind: 'reaction'; change: ReactionChange };

/** Which messages a conversation shows: a channel's top-level ones, or one thread's root and replies. */
export type ConversationScope = { kind: 'channel' } | { kind: 'thread'; rootId: string };

/** The scope of a channel timeline. */
export const channelScope: ConversationScope = { kind: 'channel' };

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/** Whether a created or updated message with this id and parent belongs to the conversation. */
function inScope(scope: ConversationScope, id: string, parentId: unknown): boolean {
  const isReply = parentId !== undefined && parentId !== null;
  if (scope.kind === 'channel') return !isReply;
  return id === scope.rootId || parentId === scope.rootId;
}

/**
 * Decides what a conversation does with a realtime event of its channel's topic: a channel keeps
 * top-level messages and a thread its root and replies, "refetch" stubs are read again, and
 * malformed payloads are ignored. Deletions and reactions name their message, so they apply
 * wherever that message is shown.
 */
export function timelineEventAction(
  event: string,
  payload: unknown,
  scope: ConversationScope = channelScope,
): TimelineEventAction {
  if (!isRecord(payload)) return { kind: 'ignore' };
  const id = typeof payload.id === 'string' ? payload.id : null;
  if (event === 'message.created' || event === 'message.updated') {
    if (!id || !inScope(scope, id, payload.parent_id)) return { kind: 'ignore' };
    if ('refetch' in payload) return { kind: 'refetch', id };
    if (event === 'message.updated')
      return { kind: 'update', message: payload as unknown as Message };
    if (typeof payload.created_at !== 'string') return { kind: 'ignore' };
    // A created message always carries its lists, so that rows can read them without checks.
    const message = {
      ...payload,
      message_reaction: Array.isArray(payload.message_reaction) ? payload.message_reaction : [],
      message_attachment: Array.isArray(payload.message_attachment)
        ? payload.message_attachment
        : [],
    };
    return { kind: 'create', message: message as unknown as Message };
  }
  if (event === 'message.deleted' && id && typeof payload.deleted_at === 'string') {
    return { kind: 'delete', deletion: { id, deleted_at: payload.deleted_at } };
  }
  if (event === 'reaction.changed') {
    const { message_id, user_id, emoji, added } = payload;
    if (
      typeof message_id === 'string' &&
      typeof user_id === 'string' &&
      typeof emoji === 'string'
    ) {
      return { kind: 'reaction', change: { message_id, user_id, emoji, added: added === true } };
    }
  }
  return { kind: 'ignore' };
}
