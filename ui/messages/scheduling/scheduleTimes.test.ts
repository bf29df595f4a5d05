import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { daySlots, dayStart, fullTimeLabel, presets, scheduleDays } from './scheduleTimes';

// A zone with daylight saving, so that the change of 29 March 2026 (02:00 → 03:00) is covered.
const previousZone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Berlin';
});
afterAll(() => {
  process.env.TZ = previousZone;
});

const at = (text: string) => new Date(text);
const local = (date: Date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, '0')}-${String(date.getDate()).padStart(2, '0')} ${String(date.getHours()).padStart(2, '0')}:${String(date.getMinutes()).padStart(2, '0')}`;

describe('presets', () => {
  it.each([
    [
      'a Wednesday',
      '2026-03-04T14:17:42+01:00',
      [
        ['In 1 hour', '2026-03-04 15:17'],
        ['Tomorrow at 9:00 AM', '2026-03-05 09:00'],
        ['Monday at 9:00 AM', '2026-03-09 09:00'],
      ],
    ],
    [
      'a Sunday leaves Monday out: it is tomorrow',
      '2026-03-08T10:00:00+01:00',
      [
        ['In 1 hour', '2026-03-08 11:00'],
        ['Tomorrow at 9:00 AM', '2026-03-09 09:00'],
      ],
    ],
    [
      'a Monday looks a week ahead',
      '2026-03-09T08:00:00+01:00',
      [
        ['In 1 hour', '2026-03-09 09:00'],
        ['Tomorrow at 9:00 AM', '2026-03-10 09:00'],
        ['Monday at 9:00 AM', '2026-03-16 09:00'],
      ],
    ],
    [
      'late on the last day of a month and year',
      '2026-12-31T23:30:10+01:00',
      [
        ['In 1 hour', '2027-01-01 00:30'],
        ['Tomorrow at 9:00 AM', '2027-01-01 09:00'],
        ['Monday at 9:00 AM', '2027-01-04 09:00'],
      ],
    ],
    [
      'across the daylight-saving change, 9:00 stays 9:00',
      '2026-03-28T20:00:00+01:00',
      [
        ['In 1 hour', '2026-03-28 21:00'],
        ['Tomorrow at 9:00 AM', '2026-03-29 09:00'],
        ['Monday at 9:00 AM', '2026-03-30 09:00'],
      ],
    ],
    [
      'the Sunday of the change: an hour ahead is one real hour',
      '2026-03-29T01:30:00+01:00',
      [
        ['In 1 hour', '2026-03-29 03:30'],
        ['Tomorrow at 9:00 AM', '2026-03-30 09:00'],
      ],
    ],
  ])('on %s', (_name, now, expected) => {
    const list = presets(at(now), 'en-US');
    expect(list.map((preset) => [preset.label, local(preset.time)])).toEqual(expected);
    for (const preset of list) {
      expect(preset.time.getSeconds()).toBe(0);
      expect(preset.time.getMilliseconds()).toBe(0);
    }
  });
});

describe('custom slots', () => {
  it('leaves no slot today at 23:29:30, since 23:30 is under a minute away', () => {
    const now = at('2026-03-04T23:29:30+01:00');
    expect(daySlots(dayStart(now, 0), now)).toEqual([]);
    expect(daySlots(dayStart(now, 1), now)).toHaveLength(48);
  });

  it('offers only slots at least a minute ahead', () => {
    const now = at('2026-03-04T22:59:00+01:00');
    expect(daySlots(dayStart(now, 0), now).map(local)).toEqual([
      '2026-03-04 23:00',
      '2026-03-04 23:30',
    ]);
    const later = at('2026-03-04T22:59:01+01:00');
    expect(daySlots(dayStart(later, 0), later).map(local)).toEqual(['2026-03-04 23:30']);
  });

  it('lists each real time once on the day the clocks go forward', () => {
    const now = at('2026-03-28T12:00:00+01:00');
    const slots = daySlots(dayStart(now, 1), now).map(local);
    expect(slots).toHaveLength(46);
    expect(slots.filter((slot) => slot.endsWith('03:00'))).toHaveLength(1);
    expect(slots).not.toContain('2026-03-29 02:00');
  });

  it('names seven days, today first, and labels full times', () => {
    const now = at('2026-03-04T10:00:00+01:00');
    expect(scheduleDays(now, 'en-US').map((entry) => entry.label)).toEqual([
      'Today',
      'Tomorrow',
      'Fri, Mar 6',
      'Sat, Mar 7',
      'Sun, Mar 8',
      'Mon, Mar 9',
      'Tue, Mar 10',
    ]);
    expect(fullTimeLabel(at('2026-03-05T09:30:00+01:00'), now, 'en-US')).toBe(
      'Tomorrow at 9:30 AM',
    );
    expect(fullTimeLabel(at('2026-03-04T18:00:00+01:00'), now, 'en-US')).toBe('Today at 6:00 PM');
  });
});
