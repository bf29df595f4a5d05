/**
 * The local time of day as « 9 am » on the hour and « 9:05 pm » otherwise. Built by hand: the
 * timeline formats two of these for every row it mounts while scrolling, and a general date
 * formatter parsing its pattern each time was a visible part of that cost.
 */
export function formatClock(time: Date | string | number): string {
  const date = new Date(time);
  if (Number.isNaN(date.getTime())) throw new RangeError('Invalid time value');
  const hours = date.getHours();
  const minutes = date.getMinutes();
  const hour = hours % 12 === 0 ? 12 : hours % 12;
  const half = hours < 12 ? 'am' : 'pm';
  return minutes === 0 ? `${hour} ${half}` : `${hour}:${String(minutes).padStart(2, '0')} ${half}`;
}
