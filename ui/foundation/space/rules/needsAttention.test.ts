import { describe, expect, it } from 'vitest';
import type { NotifyLevel } from '../types';
import { needsAttention } from './needsAttention';

describe('needsAttention', () => {
  it.each<[NotifyLevel | undefined, number, number | undefined, boolean]>([
    ['all', 1, 0, true],
    ['all', 0, 1, true],
    ['all', 0, 0, false],
    ['mentions', 3, 0, true],
    ['mentions', 0, 2, true],
    [undefined, 1, undefined, true],
    [undefined, 0, undefined, false],
    ['none', 5, 0, false],
    ['none', 0, 2, false],
    ['none', 5, 2, false],
  ])(
    'notify %s, unread %i, mentions %s: %s',
    (notify_level, unread_count, mention_count, expected) => {
      expect(needsAttention({ notify_level, unread_count, mention_count })).toBe(expected);
    },
  );
});
