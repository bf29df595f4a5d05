import type { Message, PendingMessage } from './types';

/** Builds a stored message for tests, with the fields a test does not care about filled in. */
export function aMessage(fields: Partial<Message> & Pick<Message, 'id'>): Message {
  return {
    channel_id: 'c1',
    user_id: 'u1',
    body: `body ${fields.id}`,
    emphasis: null,
    parent_id: null,
    reply_count: 0,
    last_reply_at: null,
    recent_reply_user_ids: null,
    created_at: '2026-01-05T10:00:00.000Z',
    edited_at: null,
    deleted_at: null,
    client_id: null,
    message_reaction: [],
    message_attachment: [],
    ...fields,
  };
}

/** Builds a pending message for tests. */
export function aPending(
  fields: Partial<PendingMessage> & Pick<PendingMessage, 'clientId'>,
): PendingMessage {
  return {
    body: 'draft',
    mentionUserIds: [],
    attachments: [],
    tempId: fields.clientId,
    parentId: null,
    status: 'sending',
    created_at: '2026-01-05T10:00:00.000Z',
    ...fields,
  };
}
