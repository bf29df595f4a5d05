import { format } from 'date-fns';
import type { PanelCursor } from '../../foundation/chat/endpoints/channels';
import type { Message } from '../../foundation/chat/records';
import { formatClock } from '../../foundation/shared/formatClock';

// The highlights and files panels' list: pages newest first, each later page appended.

/** The panels a channel screen can show beside its timeline. */
export type SidePanel = 'highlights' | 'files' | 'details';

/** The title of each panel. */
export const panelTitles: Record<SidePanel, string> = {
  highlights: 'Highlights',
  files: 'Files',
  details: 'Details',
};

/** The empty state of each message panel. */
export const emptyPanelTexts = {
  highlights: {
    title: 'Nothing highlighted yet',
    text: 'Start a message with ! to highlight it, or !! to make it the banner.',
  },
  files: { title: 'No files yet', text: 'Files shared here show up in this list.' },
} as const;

/** A later page appended to the list, without the messages already listed. */
export function appendPage(listed: readonly Message[], page: readonly Message[]): Message[] {
  const known = new Set(listed.map((message) => message.id));
  return [...listed, ...page.filter((message) => !known.has(message.id))];
}

/** Where the page before the last listed message starts, or null for an empty list. */
export function olderCursor(listed: readonly Message[]): PanelCursor | null {
  const last = listed.at(-1);
  return last ? { createdAt: last.created_at, messageId: last.id } : null;
}

/** Which thread a panel row opens: the root of a reply, the message itself when it has replies. */
export function threadOf(message: Pick<Message, 'id' | 'parent_id' | 'reply_count'>): {
  rootId: string;
  label: 'View in thread' | 'View thread';
} | null {
  if (message.parent_id) return { rootId: message.parent_id, label: 'View in thread' };
  if (message.reply_count > 0) return { rootId: message.id, label: 'View thread' };
  return null;
}

/** The date of a panel row: "Mar 4 at 9:05 pm". */
export function panelDate(time: string): string {
  return `${format(new Date(time), 'MMM d')} at ${formatClock(time)}`;
}
