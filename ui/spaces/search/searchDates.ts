// Dates of a search: typed after:/before: days, the date sheet's presets and custom range.

/** The date filter chosen in the date sheet. */
export type SearchDateChoice =
  | { preset: 'any' | 'week' | 'month' | 'quarter' }
  | { preset: 'custom'; from?: string; to?: string };

/** The presets in the order the date sheet lists them, with their labels and days back. */
export const datePresets = [
  { preset: 'any', label: 'Any time', days: null },
  { preset: 'week', label: 'Last 7 days', days: 7 },
  { preset: 'month', label: 'Last 30 days', days: 30 },
  { preset: 'quarter', label: 'Last 90 days', days: 90 },
] as const;

const dayPattern = /^(\d{4})-(\d{2})-(\d{2})$/;
const dayMs = 24 * 60 * 60 * 1000;

/**
 * The local start of a YYYY-MM-DD day that exists in the calendar (no rolling over of months or
 * days), or null for any other text.
 */
export function localDayStart(text: string): Date | null {
  return localMoment(text, 0, 0, 0, 0);
}

/** The local moment 23:59:59.999 of a YYYY-MM-DD day, or null when it is not a valid date. */
export function localDayEnd(text: string): Date | null {
  return localMoment(text, 23, 59, 59, 999);
}

function localMoment(text: string, h: number, m: number, s: number, ms: number): Date | null {
  const parts = dayPattern.exec(text);
  if (!parts) return null;
  const [year, month, day] = [Number(parts[1]), Number(parts[2]), Number(parts[3])];
  // setFullYear keeps years below 100 as written, where the Date constructor would add 1900.
  const date = new Date(2000, 0, 1, h, m, s, ms);
  date.setFullYear(year, month - 1, day);
  const exists =
    date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  return exists ? date : null;
}

/** The bounds a date choice gives at the moment `now`; absent bounds are left out. */
export function dateRange(choice: SearchDateChoice, now: Date): { start?: Date; end?: Date } {
  if (choice.preset === 'custom') {
    const start = choice.from ? localDayStart(choice.from) : null;
    const end = choice.to ? localDayEnd(choice.to) : null;
    return { ...(start && { start }), ...(end && { end }) };
  }
  const days = datePresets.find((p) => p.preset === choice.preset)?.days;
  return days ? { start: new Date(now.getTime() - days * dayMs) } : {};
}

/** The date chip's label for a choice. */
export function dateChoiceLabel(choice: SearchDateChoice): string {
  if (choice.preset !== 'custom') {
    return datePresets.find((p) => p.preset === choice.preset)?.label ?? 'Any time';
  }
  if (choice.from && choice.to) return `${choice.from} to ${choice.to}`;
  if (choice.from) return `From ${choice.from}`;
  if (choice.to) return `To ${choice.to}`;
  return 'Any time';
}

/** The alert the date sheet shows for its two fields, or null when they are fine. */
export function dateFieldsAlert(from: string, to: string): string | null {
  const [a, b] = [from.trim(), to.trim()];
  const start = a === '' ? null : localDayStart(a);
  const end = b === '' ? null : localDayStart(b);
  if ((a !== '' && !start) || (b !== '' && !end)) return 'Write dates like 2026-03-31.';
  if (start && end && start.getTime() > end.getTime()) {
    return 'The start date comes after the end date.';
  }
  return null;
}

/** Whether the date sheet's "Use these dates" may be pressed. */
export function canUseDates(from: string, to: string): boolean {
  return dateFieldsAlert(from, to) === null && (from.trim() !== '' || to.trim() !== '');
}
