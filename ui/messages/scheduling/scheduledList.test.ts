import { describe, expect, it } from 'vitest';
import type { ScheduledMessage } from '../../foundation/chat/records';
import {
  appendLine,
  longestTimerMs,
  nextScheduled,
  replacingScheduled,
  rereadDelay,
  scheduledBarText,
  scheduledText,
  visibleScheduled,
  withScheduled,
} from './scheduledList';

const entry = (
  fields: Partial<ScheduledMessage> & Pick<ScheduledMessage, 'id'>,
): ScheduledMessage => ({
  channel_id: 'c1',
  parent_id: null,
  in_thread: false,
  body: `body ${fields.id}`,
  emphasis: null,
  send_at: '2026-03-04T10:00:00.000Z',
  failed_reason: null,
  created_at: '2026-03-01T10:00:00.000Z',
  ...fields,
});

describe('scheduled list', () => {
  const list = [
    entry({ id: 'a', send_at: '2026-03-04T09:00:00.000Z', failed_reason: 'Channel archived' }),
    entry({ id: 'b', send_at: '2026-03-04T10:00:00.000Z' }),
    entry({ id: 't', parent_id: 'root', in_thread: true }),
  ];

  it('shows a channel composer its entries outside threads, a thread composer its own', () => {
    expect(visibleScheduled(list, null).map((e) => e.id)).toEqual(['a', 'b']);
    expect(visibleScheduled(list, 'root').map((e) => e.id)).toEqual(['t']);
    expect(visibleScheduled(list, 'other')).toEqual([]);
  });

  it('takes the first entry that has not failed as the next', () => {
    expect(nextScheduled(visibleScheduled(list, null))?.id).toBe('b');
    expect(nextScheduled([list[0]!])).toBeNull();
  });

  it('keeps the list ordered by due time through inserts and replacements', () => {
    const pending = entry({ id: 'pending-1', send_at: '2026-03-04T09:30:00.000Z' });
    const inserted = withScheduled(list.slice(0, 2), pending);
    expect(inserted.map((e) => e.id)).toEqual(['a', 'pending-1', 'b']);
    const stored = entry({ id: 's1', send_at: '2026-03-04T11:00:00.000Z' });
    expect(replacingScheduled(inserted, 'pending-1', stored).map((e) => e.id)).toEqual([
      'a',
      'b',
      's1',
    ]);
  });

  it.each([
    ['a message due in a minute', 60_000, 135_000],
    ['a message already due', -5_000, 75_000],
    ['a message months ahead is capped', 200 * 86_400_000, longestTimerMs],
  ])('reads again for %s', (_name, untilDue, expected) => {
    const now = Date.parse('2026-03-04T10:00:00.000Z');
    expect(rereadDelay(new Date(now + untilDue).toISOString(), now)).toBe(expected);
  });

  it.each([
    ['one waiting', [list[1]!], '1 scheduled message · next at 10'],
    ['a failed one', list.slice(0, 2), '2 scheduled messages · 1 not sent'],
    ['only failed ones', [list[0]!], '1 scheduled message · 1 not sent'],
  ])('words the bar for %s', (_name, visible, expected) => {
    expect(scheduledBarText(visible, (sendAt) => `at ${new Date(sendAt).getUTCHours()}`)).toBe(
      expected,
    );
  });

  it.each([
    ['banner', 'Launch', '!! Launch'],
    ['highlight', 'Look', '! Look'],
    [null, 'Plain', 'Plain'],
  ] as const)('takes a %s entry back with its prefix', (emphasis, body, expected) => {
    expect(scheduledText({ emphasis, body })).toBe(expected);
  });

  it.each([
    ['', 'later', 'later'],
    ['  \n', 'later', 'later'],
    ['draft  \n', 'later', 'draft\nlater'],
  ])('puts text back after %j', (current, addition, expected) => {
    expect(appendLine(current, addition)).toBe(expected);
  });
});
