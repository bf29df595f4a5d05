// The times the schedule sheet offers: presets at 9:00 local time, and half-hour slots over the
// next seven days that lie at least a minute ahead. Every date is built from local calendar
// fields, so a daylight-saving change moves neither 9:00 nor the slots.

/** Presets use this local hour. */
const presetHour = 9;
/** The custom view offers today and the six following days. */
export const dayCount = 7;
/** A slot must lie at least this far in the future. */
export const minimumLeadMs = 60_000;

/** One choice of the presets view. */
export interface Preset {
  label: string;
  time: Date;
}

/** The start of the local day `offset` days after `now`'s. */
export function dayStart(now: Date, offset: number): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() + offset);
}

function atLocal(day: Date, hour: number, minute: number): Date {
  return new Date(day.getFullYear(), day.getMonth(), day.getDate(), hour, minute);
}

function sameDay(a: Date, b: Date): boolean {
  return (
    a.getFullYear() === b.getFullYear() &&
    a.getMonth() === b.getMonth() &&
    a.getDate() === b.getDate()
  );
}

/** The locale's hour and two-digit minutes ("9:00 AM", "21:30"). */
export function timePart(time: Date, locale?: string): string {
  return time.toLocaleTimeString(locale, { hour: 'numeric', minute: '2-digit' });
}

/** "Today", "Tomorrow", or the short weekday, month and day ("Wed, Mar 4"). */
export function dayPart(day: Date, now: Date, locale?: string): string {
  if (sameDay(day, now)) return 'Today';
  if (sameDay(day, dayStart(now, 1))) return 'Tomorrow';
  return day.toLocaleDateString(locale, { weekday: 'short', month: 'short', day: 'numeric' });
}

/** A time as "Today at 9:00 AM", "Tomorrow at …" or "Wed, Mar 4 at …". */
export function fullTimeLabel(time: Date, now: Date, locale?: string): string {
  return `${dayPart(time, now, locale)} at ${timePart(time, locale)}`;
}

/** "In 1 hour", "Tomorrow at 9:00", and "Monday at 9:00" unless that Monday is tomorrow. */
export function presets(now: Date, locale?: string): Preset[] {
  const inAnHour = new Date(now.getTime() + 3_600_000);
  inAnHour.setSeconds(0, 0);
  const tomorrow = atLocal(dayStart(now, 1), presetHour, 0);
  const list: Preset[] = [
    { label: 'In 1 hour', time: inAnHour },
    { label: `Tomorrow at ${timePart(tomorrow, locale)}`, time: tomorrow },
  ];
  // Days until the next Monday: a full week when today is Monday.
  const ahead = (8 - now.getDay()) % 7 || 7;
  if (ahead !== 1) {
    const monday = atLocal(dayStart(now, ahead), presetHour, 0);
    list.push({ label: `Monday at ${timePart(monday, locale)}`, time: monday });
  }
  return list;
}

/** The seven days of the custom view, today first, with their chip labels. */
export function scheduleDays(now: Date, locale?: string): { day: Date; label: string }[] {
  return Array.from({ length: dayCount }, (_, offset) => {
    const day = dayStart(now, offset);
    return { day, label: dayPart(day, now, locale) };
  });
}

/** Whether a time may still be chosen: at least a minute ahead of `now`. */
export function isFarEnoughAhead(time: Date, now: Date): boolean {
  return time.getTime() - now.getTime() >= minimumLeadMs;
}

/**
 * The day's slots every 30 minutes from 00:00 to 23:30 that are at least a minute ahead. A
 * local time skipped by a daylight-saving change lands on the next hour; it is listed once.
 */
export function daySlots(day: Date, now: Date): Date[] {
  const seen = new Set<number>();
  const slots: Date[] = [];
  for (let index = 0; index < 48; index++) {
    const slot = atLocal(day, Math.floor(index / 2), (index % 2) * 30);
    if (!sameDay(slot, day) || seen.has(slot.getTime()) || !isFarEnoughAhead(slot, now)) continue;
    seen.add(slot.getTime());
    slots.push(slot);
  }
  return slots;
}
