import { format } from 'date-fns';
import type { NotificationItem } from '../../foundation/chat/records';
import { formatClock } from '../../foundation/shared/formatClock';
import { isGifAddress, type GifHost } from '../../messages/format/gifAddress';

// How one inbox entry reads: its headline, its preview, its time and its accessible label.

/** The name of the entry's author, "Someone" when the service gave none. */
export function authorOf(item: Pick<NotificationItem, 'author_name'>): string {
  return item.author_name || 'Someone';
}

/** « Ann sent you a message » for a direct message, « Ann mentioned you in #general » otherwise. */
export function notificationHeadline(
  item: Pick<NotificationItem, 'kind' | 'author_name' | 'channel_kind' | 'channel_name'>,
): string {
  const author = authorOf(item);
  if (item.kind === 'dm') return `${author} sent you a message`;
  const place = item.channel_kind === 'dm' ? 'a conversation' : `#${item.channel_name ?? ''}`;
  return `${author} mentioned you in ${place}`;
}

/** The text a body reads as once its leading quote is dropped; the whole body when only a quote. */
function withoutLeadingQuote(body: string): string {
  const lines = body.split('\n');
  let quoted = 0;
  while (quoted < lines.length && (lines[quoted] ?? '').startsWith('> ')) quoted += 1;
  const rest = lines.slice(quoted).join('\n').trimStart();
  return rest === '' ? body : rest;
}

/** The preview of an entry: its text without a leading quote, "(attachment)", "GIF", or the deleted note. */
export function notificationPreview(
  item: Pick<NotificationItem, 'body'>,
  gifHost?: GifHost,
): string {
  if (item.body === null) return 'This message was deleted.';
  const text = withoutLeadingQuote(item.body).trim();
  if (text === '') return '(attachment)';
  if (isGifAddress(text, gifHost)) return 'GIF';
  return text;
}

/** When it happened: « Mar 5 at 3:05 pm ». */
export function notificationTime(item: Pick<NotificationItem, 'created_at'>): string {
  const when = new Date(item.created_at);
  return `${format(when, 'MMM d')} at ${formatClock(when)}`;
}

/** The row's accessible label: unread state, headline, the other space's name and the preview. */
export function notificationLabel(
  item: NotificationItem,
  currentSpaceId: string,
  gifHost?: GifHost,
): string {
  return [
    item.read_at ? '' : 'Unread.',
    notificationHeadline(item),
    item.space_id !== currentSpaceId ? `in ${item.space_name}.` : '',
    notificationPreview(item, gifHost),
  ]
    .filter((part) => part !== '')
    .join(' ');
}

/** Where opening an entry goes: its thread for a reply, else its conversation, in its own space. */
export function notificationPath(item: NotificationItem): string {
  return item.parent_id
    ? `/s/${item.space_id}/thread/${item.message_id}`
    : `/s/${item.space_id}/c/${item.channel_id}`;
}
