import type { ScheduledMessage } from '../../foundation/chat/records';
import { withEmphasisPrefix } from '../format/parseEmphasis';

// A composer's scheduled messages: which it shows, which is next, and the bar's text.

/** The list is read again this long after the next message was due. */
export const rereadAfterDueMs = 75_000;
/** The longest delay a browser timer takes (2^31 − 1 ms). */
export const longestTimerMs = 2_147_483_647;

/** The entries a composer shows: its thread's in a thread composer, else those not in a thread. */
export function visibleScheduled(
  list: readonly ScheduledMessage[],
  threadRootId: string | null,
): ScheduledMessage[] {
  return list.filter((entry) =>
    threadRootId === null ? !entry.in_thread : entry.parent_id === threadRootId,
  );
}

/** The first visible entry, in list order, that has not failed. */
export function nextScheduled(visible: readonly ScheduledMessage[]): ScheduledMessage | null {
  return visible.find((entry) => entry.failed_reason === null) ?? null;
}

/** How long to wait before reading the list again for an entry due at `sendAt`. */
export function rereadDelay(sendAt: string, now: number): number {
  const untilDue = Math.max(Date.parse(sendAt) - now, 0);
  return Math.min((Number.isFinite(untilDue) ? untilDue : 0) + rereadAfterDueMs, longestTimerMs);
}

/** The list with `entry` added, ordered by due time (entries due together keep their order). */
export function withScheduled(
  list: readonly ScheduledMessage[],
  entry: ScheduledMessage,
): ScheduledMessage[] {
  return [...list, entry].sort((a, b) =>
    a.send_at < b.send_at ? -1 : a.send_at > b.send_at ? 1 : 0,
  );
}

/** The list with the entry `id` replaced by `entry`, re-ordered by due time. */
export function replacingScheduled(
  list: readonly ScheduledMessage[],
  id: string,
  entry: ScheduledMessage,
): ScheduledMessage[] {
  return withScheduled(
    list.filter((item) => item.id !== id),
    entry,
  );
}

/** Whether an entry is still being saved. */
export function isSaving(entry: Pick<ScheduledMessage, 'id'>): boolean {
  return entry.id.startsWith('pending-');
}

/** The bar's text: the count, then how many were not sent or when the next one goes. */
export function scheduledBarText(
  visible: readonly ScheduledMessage[],
  label: (sendAt: string) => string,
): string {
  const count = `${visible.length} scheduled message${visible.length === 1 ? '' : 's'}`;
  const failed = visible.filter((entry) => entry.failed_reason !== null).length;
  if (failed > 0) return `${count} · ${failed} not sent`;
  const next = nextScheduled(visible);
  return next ? `${count} · next ${label(next.send_at)}` : count;
}

/** The text an entry takes back into the composer, with its emphasis prefix. */
export function scheduledText(entry: Pick<ScheduledMessage, 'emphasis' | 'body'>): string {
  return withEmphasisPrefix(entry.emphasis, entry.body);
}

/** `addition` put after the composer's text on a new line, or alone when the text is blank. */
export function appendLine(current: string, addition: string): string {
  const kept = current.trimEnd();
  return kept === '' ? addition : `${kept}\n${addition}`;
}
