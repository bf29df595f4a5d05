// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { authorName, pendingAuthorName, profileRequestBatches } from './authorNames';
import { timelineRows } from './rows';
import { aMessage, aPending } from './testMessages';

describe('authorName', () => {
  const members = new Map([['u1', 'Ann']]);
  const fetched = new Map([
    ['u1', 'Old Ann'],
    ['u2', 'Bo'],
  ]);
  it.each([
    ['u1', 'Ann'],
    ['u2', 'Bo'],
    ['u3', 'Someone'],
  ])('%s → %s', (id, name) => {
    expect(authorName(id, members, fetched)).toBe(name);
  });

  it.each([
    ['Ann', 'Ann'],
    [undefined, 'You'],
  ])('names one’s pending rows %j → %s', (own, name) => {
    expect(pendingAuthorName(own)).toBe(name);
  });
});

describe('profileRequestBatches', () => {
  const rows = timelineRows(
    [aPending({ clientId: 'k' })],
    [
      aMessage({ id: 'a', user_id: 'gone1', recent_reply_user_ids: ['u1', 'gone2'] }),
      aMessage({ id: 'b', user_id: 'gone1' }),
      aMessage({ id: 'c', user_id: 'u1', recent_reply_user_ids: null }),
    ],
  );

  it('asks once for each non-member author and replier not asked for yet', () => {
    expect(profileRequestBatches(rows, new Set(['u1']), new Set())).toEqual([['gone1', 'gone2']]);
    expect(profileRequestBatches(rows, new Set(['u1']), new Set(['gone1']))).toEqual([['gone2']]);
  });

  it('asks nothing while the member list is empty', () => {
    expect(profileRequestBatches(rows, new Set(), new Set())).toEqual([]);
  });

  it('splits into batches of at most 100', () => {
    const many = timelineRows(
      [],
      Array.from({ length: 250 }, (_, i) => aMessage({ id: `m${i}`, user_id: `x${i}` })),
    );
    expect(profileRequestBatches(many, new Set(['u1']), new Set()).map((b) => b.length)).toEqual([
      100, 100, 50,
    ]);
  });
});
