import type { Message, MessageDeletion, ReactionChange } from './types';

/** What a channel timeline does with one event of its realtime topic. */
export type TimelineEventAction =
  | { kind: 'ignore' }
  | { kind: 'refetch'; id: string }
  | { kind: 'create'; message: Message }
  | { kind: 'update'; message: Partial<Message> & Pick<Message, 'id'> }
  | { kind: 'delete'; deletion: MessageDeletion }
  | { kind: 'reaction'; change: ReactionChange };

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

/**
 * Decides what a channel timeline does with a realtime event: replies belong to their thread,
 * "refetch" stubs are read again, and malformed payloads are ignored.
 */
export function timelineEventAction(event: string, payload: unknown): TimelineEventAction {
  if (!isRecord(payload)) return { kind: 'ignore' };
  const id = typeof payload.id === 'string' ? payload.id : null;
  if (event === 'message.created' || event === 'message.updated') {
    if (!id || (payload.parent_id !== undefined && payload.parent_id !== null))
      return { kind: 'ignore' };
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
