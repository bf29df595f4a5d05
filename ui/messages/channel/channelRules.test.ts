import { describe, expect, it } from 'vitest';
import type { Channel, Role } from '../../foundation/space/types';
import {
  channelSubtitle,
  mayRemoveMember,
  mayTakeBannerDown,
  notifyLevelOf,
  notifyLevels,
  relativeAge,
} from './channelRules';

const hubs = [{ id: 'h1', name: 'Lobby' }];

describe('channelSubtitle', () => {
  it.each([
    [
      'a private channel names its hub',
      { kind: 'private', topic: 'Secret', hub_id: 'h1' },
      'Private channel in Lobby',
    ],
    [
      'a private channel in an unknown hub shows its topic',
      { kind: 'private', topic: 'Secret', hub_id: 'hx' },
      'Secret',
    ],
    [
      'a public channel shows its topic',
      { kind: 'public', topic: 'Daily talk', hub_id: 'h1' },
      'Daily talk',
    ],
    [
      'a public channel without a topic shows its hub',
      { kind: 'public', topic: null, hub_id: 'h1' },
      'Lobby',
    ],
    ['a blank topic counts as none', { kind: 'public', topic: '  ', hub_id: 'h1' }, 'Lobby'],
    ['a conversation has no subtitle', { kind: 'dm', topic: null, hub_id: null }, null],
  ] as const)('%s', (_name, channel, expected) => {
    expect(channelSubtitle(channel, hubs)).toBe(expected);
  });
});

describe('notification levels', () => {
  it('offers the three levels in order with their labels and hints', () => {
    expect(notifyLevels.map((level) => [level.value, level.label, level.hint])).toEqual([
      ['all', 'All messages', 'Everything shows as unread'],
      ['mentions', 'Mentions only', "Only notify when you're named"],
      ['none', 'Mute', 'No notifications or badge'],
    ]);
  });
  it.each([
    [undefined, 'all'],
    ['all', 'all'],
    ['mentions', 'mentions'],
    ['none', 'none'],
  ] as const)('a channel set to %s counts as %s', (level, expected) => {
    expect(notifyLevelOf({ notify_level: level })).toBe(expected);
  });
});

describe('mayRemoveMember', () => {
  const privateChannel: Pick<Channel, 'kind' | 'created_by' | 'is_member'> = {
    kind: 'private',
    created_by: 'creator',
    is_member: true,
  };
  const ask = (
    selfRole: Role | null,
    memberRole: Role | null,
    extra: { selfId?: string; memberId?: string; channel?: Partial<Channel> } = {},
  ) =>
    mayRemoveMember({
      channel: { ...privateChannel, ...extra.channel },
      selfId: extra.selfId ?? 'me',
      selfRole,
      memberId: extra.memberId ?? 'them',
      memberRole,
    });

  it.each([
    ['an owner removes an owner', 'owner', 'owner', {}, true],
    ['an admin may not remove an owner', 'admin', 'owner', {}, false],
    ['an admin removes a member', 'admin', 'member', {}, true],
    ['an owner removes a guest', 'owner', 'guest', {}, true],
    ['a member who did not create the channel may not', 'member', 'member', {}, false],
    ['the member who created it removes a member', 'member', 'admin', { selfId: 'creator' }, true],
    ['the creator may not remove an owner', 'member', 'owner', { selfId: 'creator' }, false],
    ['a guest never may, even as creator', 'guest', 'member', { selfId: 'creator' }, false],
    ['nobody removes themselves', 'owner', 'member', { memberId: 'me' }, false],
    [
      'nobody removes anyone in a public channel',
      'owner',
      'member',
      { channel: { kind: 'public' } },
      false,
    ],
    [
      'nobody removes anyone in a conversation',
      'owner',
      'member',
      { channel: { kind: 'dm' } },
      false,
    ],
    [
      'only members of the channel may',
      'owner',
      'member',
      { channel: { is_member: false } },
      false,
    ],
    ['a member without a role in the space', 'owner', null, {}, false],
    ['a user without a role in the space', null, 'member', {}, false],
  ] as const)('%s', (_name, selfRole, memberRole, extra, expected) => {
    expect(ask(selfRole, memberRole, extra)).toBe(expected);
  });
});

describe('mayTakeBannerDown', () => {
  it.each([
    ['its author', 'me', 'someone', 'member', true],
    ['the channel creator', 'other', 'me', 'member', true],
    ['an admin', 'other', 'someone', 'admin', true],
    ['an owner', 'other', 'someone', 'owner', true],
    ['another member', 'other', 'someone', 'member', false],
    ['a guest', 'other', 'someone', 'guest', false],
  ] as const)('%s', (_name, author, creator, role, expected) => {
    expect(
      mayTakeBannerDown({
        bannerAuthorId: author,
        channel: { created_by: creator },
        selfId: 'me',
        selfRole: role,
      }),
    ).toBe(expected);
  });
});

describe('relativeAge', () => {
  const now = Date.parse('2026-03-01T12:00:00Z');
  const ago = (seconds: number) => new Date(now - seconds * 1000).toISOString();
  it.each([
    [0, 'just now'],
    [59, 'just now'],
    [-30, 'just now'],
    [90, '1m ago'],
    [3599, '59m ago'],
    [3600, '1h ago'],
    [86400, '1d ago'],
    [30 * 86400, '4w ago'],
    [31536000, '1y ago'],
    [3 * 31536000, '3y ago'],
  ])('%i seconds read as %s', (seconds, expected) => {
    expect(relativeAge(ago(seconds), now)).toBe(expected);
  });
});
