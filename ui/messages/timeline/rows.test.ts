// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  channelPlaceholder,
  dayLabel,
  isGroupedWithOlder,
  replyCountText,
  showsDaySeparator,
  timelineRows,
} from './rows';
import { aMessage, aPending } from './testMessages';
import type { Message } from './types';

// Local times, so that day boundaries hold in any time zone the tests run in.
const local = (day: number, h: number, m: number, s = 0) =>
  new Date(2026, 0, day, h, m, s).toISOString();

/** Rows for messages given oldest first, as a reader sees them top to bottom. */
const rowsOf = (...oldestFirst: Message[]) => timelineRows([], [...oldestFirst].reverse());

describe('isGroupedWithOlder', () => {
  it.each<[string, Message, Message, boolean]>([
    [
      'groups one author 299 s apart',
      aMessage({ id: 'a', created_at: local(5, 10, 0) }),
      aMessage({ id: 'b', created_at: local(5, 10, 4, 59) }),
      true,
    ],
    [
      'does not group 300 s apart',
      aMessage({ id: 'a', created_at: local(5, 10, 0) }),
      aMessage({ id: 'b', created_at: local(5, 10, 5) }),
      false,
    ],
    [
      'does not group across midnight',
      aMessage({ id: 'a', created_at: local(5, 23, 59) }),
      aMessage({ id: 'b', created_at: local(6, 0, 1) }),
      false,
    ],
    [
      'does not group two authors',
      aMessage({ id: 'a', created_at: local(5, 10, 0) }),
      aMessage({ id: 'b', user_id: 'u2', created_at: local(5, 10, 1) }),
      false,
    ],
    [
      'does not group a highlight with the one before',
      aMessage({ id: 'a', created_at: local(5, 10, 0) }),
      aMessage({ id: 'b', emphasis: 'highlight', created_at: local(5, 10, 1) }),
      false,
    ],
    [
      'does not group the message after a highlight',
      aMessage({ id: 'a', emphasis: 'banner', created_at: local(5, 10, 0) }),
      aMessage({ id: 'b', created_at: local(5, 10, 1) }),
      false,
    ],
    [
      'groups after a deleted highlight',
      aMessage({
        id: 'a',
        emphasis: 'highlight',
        deleted_at: local(5, 10, 2),
        created_at: local(5, 10, 0),
      }),
      aMessage({ id: 'b', created_at: local(5, 10, 1) }),
      true,
    ],
  ])('%s', (_name, older, newer, expected) => {
    expect(isGroupedWithOlder(rowsOf(older, newer), 0, 'me')).toBe(expected);
  });

  it('never groups the oldest row', () => {
    expect(isGroupedWithOlder(rowsOf(aMessage({ id: 'a' })), 0, 'me')).toBe(false);
  });

  it('groups a pending row with one’s own sent message', () => {
    const rows = timelineRows(
      [aPending({ clientId: 'k', created_at: local(5, 10, 1) })],
      [aMessage({ id: 'a', user_id: 'me', created_at: local(5, 10, 0) })],
    );
    expect(rows.map((r) => r.key)).toEqual(['k', 'a']);
    expect(isGroupedWithOlder(rows, 0, 'me')).toBe(true);
  });
});

describe('showsDaySeparator', () => {
  it('draws one above the oldest row and between days', () => {
    const rows = rowsOf(
      aMessage({ id: 'a', created_at: local(5, 23, 59) }),
      aMessage({ id: 'b', created_at: local(6, 0, 1) }),
      aMessage({ id: 'c', created_at: local(6, 0, 2) }),
    );
    expect(rows.map((_, i) => showsDaySeparator(rows, i))).toEqual([false, true, true]);
  });
});

describe('dayLabel', () => {
  const now = new Date(2026, 0, 7, 9, 0);
  it.each([
    [new Date(2026, 0, 7, 0, 0), 'Today'],
    [new Date(2026, 0, 6, 23, 59), 'Yesterday'],
    [new Date(2026, 0, 5, 12, 0), 'Monday, January 5'],
    [new Date('nonsense'), ''],
  ])('labels %s as %j', (time, expected) => {
    expect(dayLabel(time, now)).toBe(expected);
  });
});

describe('replyCountText', () => {
  it.each([
    [1, '1 reply'],
    [2, '2 replies'],
    [0, '0 replies'],
  ])('%i → %s', (n, text) => {
    expect(replyCountText(n)).toBe(text);
  });
});

describe('channelPlaceholder', () => {
  it.each([
    ['#general', 'Message #general'],
    ['Ann Lee', 'Message Ann Lee'],
    [`#${'x'.repeat(45)}`, `Message #${'x'.repeat(39)}…`],
  ])('%s → %s', (name, expected) => {
    expect(channelPlaceholder(name)).toBe(expected);
  });
});
