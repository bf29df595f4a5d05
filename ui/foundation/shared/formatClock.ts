import { format } from 'date-fns';

/** The local time of day as « 9 am » on the hour and « 9:05 pm » otherwise. */
export function formatClock(time: Date | string | number): string {
  const date = new Date(time);
  return format(date, date.getMinutes() === 0 ? 'h a' : 'h:mm a').toLowerCase();
}
