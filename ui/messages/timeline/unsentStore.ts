import type { Attachment, PendingMessage } from './types';

/** The part of the page's local storage the unsent store uses. */
export interface UnsentStorage {
  get(key: string): string | null;
  set(key: string, value: string): void;
  clear(key: string): void;
}

/** A conversation's place: its channel and, for a thread, the thread's root message. */
export interface UnsentPlace {
  userId: string;
  channelId: string;
  parentId: string | null;
}

/** The storage key of one person's unsent messages in one channel (its threads included). */
export function unsentKey(userId: string, channelId: string): string {
  return `unsent:${userId}:${channelId}`;
}

const isText = (value: unknown): value is string => typeof value === 'string';

/** Whether a stored value is a usable attachment record. */
function isAttachment(value: unknown): value is Attachment {
  return typeof value === 'object' && value !== null && isText((value as { id?: unknown }).id);
}

/** The stored entry as a pending message, or null when it is damaged. */
export function readUnsentEntry(value: unknown): PendingMessage | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (!isText(v.clientId) || v.clientId === '' || !isText(v.body) || !isText(v.created_at)) {
    return null;
  }
  if (v.parentId !== null && !isText(v.parentId)) return null;
  if (!Array.isArray(v.mentionUserIds) || !v.mentionUserIds.every(isText)) return null;
  if (!Array.isArray(v.attachments) || !v.attachments.every(isAttachment)) return null;
  return {
    body: v.body,
    mentionUserIds: v.mentionUserIds,
    attachments: v.attachments,
    clientId: v.clientId,
    tempId: v.clientId,
    parentId: v.parentId,
    // Whatever it was doing when stored, an entry read back waits for the person's Retry.
    status: 'failed',
    created_at: v.created_at,
  };
}

/** Every usable entry of a stored value, newest first; damaged entries and values are dropped. */
export function parseUnsent(text: string | null): PendingMessage[] {
  if (text === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const entries = parsed
    .map(readUnsentEntry)
    .filter((entry): entry is PendingMessage => entry !== null);
  return newestFirst(entries);
}

/** Entries sorted by the time they were first sent, newest first. */
function newestFirst(entries: PendingMessage[]): PendingMessage[] {
  return [...entries].sort((a, b) =>
    a.created_at === b.created_at ? 0 : a.created_at < b.created_at ? 1 : -1,
  );
}

/** The fields kept for an entry; the status is not, since a stored entry always waits for Retry. */
function stored(item: PendingMessage): Record<string, unknown> {
  return {
    body: item.body,
    mentionUserIds: item.mentionUserIds,
    attachments: item.attachments,
    clientId: item.clientId,
    parentId: item.parentId,
    created_at: item.created_at,
  };
}

/** Writes a channel's entries, removing the key once none is left. */
function write(storage: UnsentStorage, key: string, entries: PendingMessage[]): void {
  if (entries.length === 0) storage.clear(key);
  else storage.set(key, JSON.stringify(entries.map(stored)));
}

/** The person's unsent messages of one channel or thread, newest first. */
export function readUnsent(storage: UnsentStorage, place: UnsentPlace): PendingMessage[] {
  return parseUnsent(storage.get(unsentKey(place.userId, place.channelId))).filter(
    (entry) => entry.parentId === place.parentId,
  );
}

/** Keeps an entry (adding it, or replacing the one with its client id). */
export function keepUnsent(
  storage: UnsentStorage,
  userId: string,
  channelId: string,
  item: PendingMessage,
): void {
  const key = unsentKey(userId, channelId);
  const others = parseUnsent(storage.get(key)).filter((entry) => entry.clientId !== item.clientId);
  write(storage, key, newestFirst([item, ...others]));
}

/** Forgets the entry with a client id (sent, or discarded by the person). */
export function forgetUnsent(
  storage: UnsentStorage,
  userId: string,
  channelId: string,
  clientId: string,
): void {
  const key = unsentKey(userId, channelId);
  const before = parseUnsent(storage.get(key));
  const after = before.filter((entry) => entry.clientId !== clientId);
  if (after.length !== before.length) write(storage, key, after);
}

/** Forgets every entry whose message the channel already holds (its send did land). */
export function forgetDelivered(
  storage: UnsentStorage,
  userId: string,
  channelId: string,
  deliveredClientIds: ReadonlySet<string>,
): void {
  const key = unsentKey(userId, channelId);
  const before = parseUnsent(storage.get(key));
  const after = before.filter((entry) => !deliveredClientIds.has(entry.clientId));
  if (after.length !== before.length) write(storage, key, after);
}
