import { describe, expect, it } from 'vitest';
import { aMessage } from './testMessages';
import { firstUnreadId } from './unreadDivider';

// Newest first, as the timeline keeps them.
const messages = [
  aMessage({ id: 'm5', user_id: 'ben' }),
  aMessage({ id: 'm4', user_id: 'me' }),
  aMessage({ id: 'm3', user_id: 'ben', deleted_at: '2026-01-01T00:00:00Z' }),
  aMessage({ id: 'reply', user_id: 'ben', parent_id: 'm1' }),
  aMessage({ id: 'm2', user_id: 'cara' }),
  aMessage({ id: 'm1', user_id: 'cara' }),
];

describe('firstUnreadId', () => {
  it.each([
    ['nothing unread', 0, false, null],
    ['one unread', 1, false, 'm5'],
    ['two unread, skipping my own message', 2, false, 'm3'],
    ['three unread, skipping replies', 3, false, 'm2'],
    ['more unread than loaded, at the channel start', 9, false, 'm1'],
    ['more unread than loaded, with older pages left', 9, true, null],
  ])('%s', (_, count, hasMore, expected) => {
    expect(firstUnreadId(messages, count, 'me', hasMore)).toBe(expected);
  });
});
