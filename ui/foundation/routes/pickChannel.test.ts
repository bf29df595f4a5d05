import { describe, expect, it } from 'vitest';
import type { Channel } from '../space/types';
import { pickChannel } from './pickChannel';

function channel(id: string, extra: Partial<Channel> = {}): Channel {
  return {
    id,
    name: id,
    kind: 'public',
    hub_id: 'h1',
    topic: null,
    is_member: true,
    hidden: false,
    unread_count: 0,
    last_message_at: null,
    sort_position: null,
    created_by: 'u1',
    ...extra,
  };
}

describe('pickChannel', () => {
  const list = [channel('zeta'), channel('general'), channel('alpha', { sort_position: 1 })];

  it.each([
    ['the remembered channel while it exists', list, 'zeta', 'zeta'],
    ['"general" when the remembered one was deleted', list, 'gone', 'general'],
    ['"general" with nothing remembered', list, null, 'general'],
    [
      'the first by order without "general"',
      [channel('zeta'), channel('alpha', { sort_position: 1 })],
      null,
      'alpha',
    ],
    [
      'a member channel before others',
      [channel('b'), channel('a', { is_member: false }), channel('c', { kind: 'dm', name: null })],
      null,
      'b',
    ],
    ['nothing when every channel is hidden', [channel('general', { hidden: true })], null, null],
    ['nothing in an empty space', [], null, null],
  ])('picks %s', (_, channels, remembered, expected) => {
    expect(pickChannel(channels, remembered)).toBe(expected);
  });

  it('skips a hidden "general" and a conversation for the first visible channel', () => {
    const channels = [
      channel('general', { hidden: true }),
      channel('dm1', { kind: 'dm', name: null, sort_position: 0 }),
      channel('random'),
    ];
    expect(pickChannel(channels, null)).toBe('random');
  });
});
