import { describe, expect, it } from 'vitest';
import { badgeCount } from './badgeCount';

const base = { unread_count: 3, is_member: true, hidden: false };

describe('badgeCount', () => {
  it.each([
    ['a joined channel', { ...base }, 3],
    ['a channel on "mentions"', { ...base, notify_level: 'mentions' as const }, 3],
    ['a muted channel', { ...base, notify_level: 'none' as const }, 0],
    ['a hidden channel', { ...base, hidden: true }, 0],
    ['a channel the user left', { ...base, is_member: false }, 0],
  ])('counts %s', (_name, channel, expected) => {
    expect(badgeCount([channel])).toBe(expected);
  });

  it('sums the counted channels and is 0 once all are read', () => {
    expect(badgeCount([base, { ...base, unread_count: 4 }])).toBe(7);
    expect(badgeCount([{ ...base, unread_count: 0 }])).toBe(0);
  });
});
