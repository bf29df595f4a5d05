import { mergeMessages } from './mergeMessages';
import type { Message } from './types';

/** Messages per page of a channel. */
export const channelPageSize = 50;
/** Replies per page of a thread. */
export const repliesPageSize = 100;
/** Pages a jump reads before it gives up. */
export const maxJumpPages = 10;

const plainId = /^[A-Za-z0-9-]+$/;

/** Quotes a value for a filter of the table interface, escaping what would end the quotes. */
function quoted(value: string): string {
  return `"${value.replace(/["\\]/g, '\\$&')}"`;
}

/**
 * The "or" filter that selects rows strictly older ("lt") or newer ("gt") than a cursor message,
 * ties broken by id.
 */
export function cursorFilter(cursor: Pick<Message, 'id' | 'created_at'>, op: 'lt' | 'gt'): string {
  // Ids are UUIDs; anything else is quoted so that it cannot add filter terms of its own.
  const id = plainId.test(cursor.id) ? cursor.id : quoted(cursor.id);
  const at = quoted(cursor.created_at);
  return `created_at.${op}.${at},and(created_at.eq.${at},id.${op}.${id})`;
}

/**
 * Folds a reloaded newest page into the list: merged when it joins what is loaded, and replacing
 * the list when more than a page arrived since (which would otherwise leave a hole).
 */
export function mergeReloadedPage(
  list: readonly Message[],
  page: readonly Message[],
  pageHasMore: boolean,
): Message[] {
  const loaded = new Set(list.map((message) => message.id));
  const joins = !pageHasMore || list.length === 0 || page.some((m) => loaded.has(m.id));
  return joins ? mergeMessages(list, page) : mergeMessages([], page);
}

/** What one page read during a jump tells: the target is there, cannot be there, or may be older. */
export function jumpPageOutcome(
  page: readonly Message[],
  target: Pick<Message, 'id' | 'created_at'>,
  pageHasMore: boolean,
): 'found' | 'gone' | 'continue' {
  if (page.some((message) => message.id === target.id)) return 'found';
  const oldest = page[page.length - 1];
  if (!pageHasMore || !oldest || oldest.created_at < target.created_at) return 'gone';
  return 'continue';
}

/** Tells whether a message read by id can be jumped to in a channel's timeline. */
export function isJumpTarget(message: Message | null, channelId: string): message is Message {
  return message !== null && message.channel_id === channelId && message.parent_id === null;
}
