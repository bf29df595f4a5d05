import type { OutgoingMessage } from '../../foundation/chat/endpoints/channels';
import type { Message, MessageDraft, PendingMessage } from './types';

/** Makes a random UUID, shaping one from random digits where the platform has no generator. */
export function makeUuid(random: () => number = Math.random): string {
  if (random === Math.random && typeof crypto !== 'undefined' && 'randomUUID' in crypto) {
    return crypto.randomUUID();
  }
  const hex = (n: number) =>
    Array.from({ length: n }, () => Math.floor(random() * 16).toString(16)).join('');
  const variant = '89ab'.charAt(Math.floor(random() * 4));
  return `${hex(8)}-${hex(4)}-4${hex(3)}-${variant}${hex(3)}-${hex(12)}`;
}

/** Builds the pending entry for a draft sent now. */
export function newPendingMessage(
  draft: MessageDraft,
  parentId: string | null,
  clientId: string,
  now: Date,
): PendingMessage {
  return {
    body: draft.body,
    mentionUserIds: draft.mentionUserIds,
    attachments: draft.attachments,
    clientId,
    tempId: clientId,
    parentId,
    status: 'sending',
    created_at: now.toISOString(),
  };
}

/** Sets the state of the pending entry with a client id. */
export function setPendingStatus(
  pending: readonly PendingMessage[],
  clientId: string,
  status: PendingMessage['status'],
): PendingMessage[] {
  return pending.map((item) => (item.clientId === clientId ? { ...item, status } : item));
}

/** Removes the pending entry with a client id; an empty id removes nothing. */
export function settlePending(
  pending: readonly PendingMessage[],
  clientId: string | null,
): PendingMessage[] {
  if (!clientId) return pending as PendingMessage[];
  const kept = pending.filter((item) => item.clientId !== clientId);
  return kept.length === pending.length ? (pending as PendingMessage[]) : kept;
}

/** What the send request carries for a pending entry. */
export function outgoingMessage(item: PendingMessage): OutgoingMessage {
  return {
    body: item.body,
    clientId: item.clientId,
    parentId: item.parentId,
    mentionUserIds: item.mentionUserIds,
    attachmentIds: item.attachments.map((attachment) => attachment.id),
  };
}

/** The confirmed message, with the pending entry's files when the answer lists none. */
export function confirmedMessage(item: PendingMessage, message: Message): Message {
  const hasFiles =
    Array.isArray(message.message_attachment) && message.message_attachment.length > 0;
  return hasFiles ? message : { ...message, message_attachment: item.attachments };
}
