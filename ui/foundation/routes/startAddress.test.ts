import { describe, expect, it } from 'vitest';
import { SnapshotCache, snapshotKeys } from '../space/SnapshotCache';
import type { Channel } from '../space/types';
import { isRootHash, startAddress, startsInSpace } from './startAddress';

const spaces = [
  { id: 's1', name: 'One', color: 'ocean', role: 'owner' },
  { id: 's2', name: 'Two', color: 'rust', role: 'member' },
];

function channel(id: string, name: string): Channel {
  return {
    id,
    name,
    kind: 'public',
    hub_id: null,
    topic: null,
    is_member: true,
    hidden: false,
    unread_count: 0,
    last_message_at: null,
    sort_position: null,
    created_by: 'u1',
  };
}

function snapshot(channels: Channel[]) {
  return { spaces, hubs: [], channels, members: [], unreadNotifications: 0 };
}

function cacheWith(entries: Record<string, unknown>) {
  const cache = new SnapshotCache(null);
  for (const [key, value] of Object.entries(entries)) cache.write(key, value);
  return cache;
}

const s2Channels = [channel('c1', 'general'), channel('c2', 'design')];

describe('startAddress', () => {
  it.each([
    [
      'the remembered channel of the remembered space',
      {
        [snapshotKeys.spaces('u1')]: spaces,
        [snapshotKeys.space('u1', 's2')]: snapshot(s2Channels),
      },
      { space: 's2', channel: 'c2' },
      '/s/s2/c/c2',
    ],
    [
      '"general" when the remembered channel is not in the snapshot',
      {
        [snapshotKeys.spaces('u1')]: spaces,
        [snapshotKeys.space('u1', 's2')]: snapshot(s2Channels),
      },
      { space: 's2', channel: 'gone' },
      '/s/s2/c/c1',
    ],
    [
      'the space alone without a snapshot of it',
      { [snapshotKeys.spaces('u1')]: spaces },
      { space: 's2', channel: 'c2' },
      '/s/s2',
    ],
    [
      'the space alone when its snapshot has no channel to open',
      { [snapshotKeys.spaces('u1')]: spaces, [snapshotKeys.space('u1', 's1')]: snapshot([]) },
      { space: null, channel: null },
      '/s/s1',
    ],
    ['nothing without a cached spaces list', {}, { space: 's2', channel: 'c2' }, null],
    [
      'nothing with no cached space',
      { [snapshotKeys.spaces('u1')]: [] },
      { space: null, channel: null },
      null,
    ],
    [
      "nothing from another person's cache",
      { [snapshotKeys.spaces('u9')]: spaces },
      { space: 's2', channel: null },
      null,
    ],
  ])('leads to %s', (_, entries, remembered, expected) => {
    const lastPlace = { space: () => remembered.space, channel: () => remembered.channel };
    expect(startAddress('u1', cacheWith(entries), lastPlace)).toBe(expected);
  });
});

describe('isRootHash', () => {
  it.each([
    ['', true],
    ['#', true],
    ['#/', true],
    ['#/s/s1', false],
    ['#/?choose=1', false],
  ])('%j is the root: %s', (hash, expected) => {
    expect(isRootHash(hash)).toBe(expected);
  });
});

describe('startsInSpace', () => {
  const cache = cacheWith({ [snapshotKeys.spaces('u1')]: spaces, [snapshotKeys.spaces('u2')]: [] });

  it.each<[string, string, string | null, boolean]>([
    ['the last user with a cached space, on the page root', '', 'u1', true],
    ['an address inside a space, whoever the last user', '#/s/s1/c/c1', null, true],
    ['the last user in no space yet (the spaces screen)', '#/', 'u2', false],
    ['the last user without a cached spaces list', '', 'u3', false],
    ['no last user (sign-in, then the spaces screen)', '', null, false],
  ])('%s', (_, hash, lastUser, expected) => {
    expect(startsInSpace(hash, lastUser, cache)).toBe(expected);
  });
});
