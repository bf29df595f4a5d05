import { format, isSameDay, subDays } from 'date-fns';
import type { Message, PendingMessage, TimelineRow } from './types';

/** Rows by one author closer together than this are grouped. */
export const groupingWindowMs = 300_000;

/** A channel's rows: the pending messages, then the loaded ones, each newest first. */
export function timelineRows(
  pending: readonly PendingMessage[],
  messages: readonly Message[],
): TimelineRow[] {
  return [
    ...pending.map((item): TimelineRow => ({ kind: 'pending', key: item.tempId, item })),
    ...messages.map((message): TimelineRow => ({ kind: 'sent', key: message.id, message })),
  ];
}

/**
 * Whether two rows show the same thing: the same message or pending entry. Row objects are built
 * afresh whenever the list changes (a page merged, a send settled), their messages are not.
 */
export function sameRow(a: TimelineRow, b: TimelineRow): boolean {
  if (a === b) return true;
  if (a.kind === 'sent') return b.kind === 'sent' && a.key === b.key && a.message === b.message;
  return b.kind === 'pending' && a.key === b.key && a.item === b.item;
}

/** The creation time of a row's message. */
export function rowTime(row: TimelineRow): Date {
  return new Date(row.kind === 'sent' ? row.message.created_at : row.item.created_at);
}

/** The author of a row: the sender, or oneself for a message not yet sent. */
export function rowAuthor(row: TimelineRow, currentUserId: string): string {
  return row.kind === 'sent' ? row.message.user_id : currentUserId;
}

/** Whether a row stands out: a stored message with an emphasis that is not deleted. */
export function isEmphasised(row: TimelineRow): boolean {
  return row.kind === 'sent' && row.message.emphasis !== null && row.message.deleted_at === null;
}

/** Whether a day separator goes above a row: the oldest row, or its older neighbour is another day. */
export function showsDaySeparator(rows: readonly TimelineRow[], index: number): boolean {
  const row = rows[index];
  const older = rows[index + 1];
  return !row || !older || !isSameDay(rowTime(row), rowTime(older));
}

/** The label of a day separator: "Today", "Yesterday" or the weekday and date. */
export function dayLabel(time: Date, now: Date = new Date()): string {
  if (Number.isNaN(time.getTime())) return '';
  if (isSameDay(time, now)) return 'Today';
  if (isSameDay(time, subDays(now, 1))) return 'Yesterday';
  return format(time, 'EEEE, MMMM d');
}

/**
 * Whether a row joins its older neighbour's group: same day, same author, less than five
 * minutes later, and neither row emphasised.
 */
export function isGroupedWithOlder(
  rows: readonly TimelineRow[],
  index: number,
  currentUserId: string,
): boolean {
  const row = rows[index];
  const older = rows[index + 1];
  if (!row || !older || isEmphasised(row) || isEmphasised(older)) return false;
  if (rowAuthor(row, currentUserId) !== rowAuthor(older, currentUserId)) return false;
  const time = rowTime(row);
  const olderTime = rowTime(older);
  const gap = time.getTime() - olderTime.getTime();
  return isSameDay(time, olderTime) && gap < groupingWindowMs;
}

/** The text of a thread summary's count: "1 reply" or "{n} replies". */
export function replyCountText(count: number): string {
  return count === 1 ? '1 reply' : `${count} replies`;
}

/** The composer placeholder for a channel, its running-text name cut to 40 characters. */
export function channelPlaceholder(runningName: string): string {
  const chars = [...runningName];
  return `Message ${chars.length > 40 ? `${chars.slice(0, 40).join('')}…` : runningName}`;
}
