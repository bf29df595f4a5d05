import { afterEach, describe, expect, it } from 'vitest';
import {
  isSpaceList,
  isSpaceSnapshot,
  SnapshotCache,
  snapshotKeys,
  type SnapshotStorage,
} from './SnapshotCache';
import type { SpaceSnapshot } from './types';

const snapshot: SpaceSnapshot = {
  spaces: [
    {
      id: 's1',
      name: 'Lumenfold',
      color: 'forest',
      icon_url: null,
      invite_code: null,
      share_url: null,
      storage_bytes: 0,
      role: 'owner',
    },
  ],
  hubs: [],
  channels: [],
  members: [{ user: { id: 'u1', full_name: 'Ada', email: null, avatar_url: null }, role: 'owner' }],
  unreadNotifications: 2,
};
const key = snapshotKeys.space('u1', 's1');

/** Local storage that refuses every call, as a full or disabled one does. */
const brokenStorage: SnapshotStorage = {
  getItem: () => {
    throw new Error('denied');
  },
  setItem: () => {
    throw new DOMException('full', 'QuotaExceededError');
  },
  removeItem: () => {
    throw new Error('denied');
  },
  key: () => {
    throw new Error('denied');
  },
  get length(): number {
    throw new Error('denied');
  },
};

afterEach(() => localStorage.clear());

describe('snapshotKeys', () => {
  it('names the spaces list and a space per user', () => {
    expect(snapshotKeys.spaces('u1')).toBe('spaces-u1');
    expect(snapshotKeys.space('u1', 's1')).toBe('space-u1-s1');
  });
});

describe('SnapshotCache', () => {
  it('writes entries to memory and to local storage under "snapshot:"', () => {
    const cache = new SnapshotCache(localStorage);
    cache.write(key, snapshot);
    expect(cache.readNow(key, isSpaceSnapshot)).toBe(snapshot);
    expect(JSON.parse(localStorage.getItem('snapshot:space-u1-s1')!)).toEqual(snapshot);
  });

  it('reads a stored entry now and then keeps it in memory', () => {
    new SnapshotCache(localStorage).write(key, snapshot);
    const cache = new SnapshotCache(localStorage);
    expect(cache.readNow(key, isSpaceSnapshot)).toEqual(snapshot);
    localStorage.clear();
    expect(cache.readNow(key, isSpaceSnapshot)).toEqual(snapshot);
  });

  it.each([
    ['an absent entry', null],
    ['text that is not JSON', '{"spaces": ['],
    ['JSON of another shape', '{"spaces": "none"}'],
    ['JSON null', 'null'],
  ])('reads %s as missing', (_, stored) => {
    if (stored !== null) localStorage.setItem('snapshot:' + key, stored);
    const cache = new SnapshotCache(localStorage);
    expect(cache.readNow(key, isSpaceSnapshot)).toBeUndefined();
  });

  it('reads a memory entry of another shape as missing', () => {
    const cache = new SnapshotCache(null);
    cache.write(key, [snapshot]);
    expect(cache.readNow(key, isSpaceSnapshot)).toBeUndefined();
  });

  it('reads later from memory, else from local storage after the current task', async () => {
    localStorage.setItem('snapshot:spaces-u1', JSON.stringify(snapshot.spaces));
    const cache = new SnapshotCache(localStorage);
    const later = cache.readLater(snapshotKeys.spaces('u1'), isSpaceList);
    localStorage.clear();
    expect(await later).toBeUndefined();

    cache.write(key, snapshot);
    expect(await cache.readLater(key, isSpaceSnapshot)).toBe(snapshot);

    localStorage.setItem('snapshot:spaces-u2', JSON.stringify(snapshot.spaces));
    expect(await cache.readLater(snapshotKeys.spaces('u2'), isSpaceList)).toEqual(snapshot.spaces);
  });

  it('keeps working from memory when local storage refuses every call', async () => {
    const cache = new SnapshotCache(brokenStorage);
    expect(cache.readNow(key, isSpaceSnapshot)).toBeUndefined();
    cache.write(key, snapshot);
    expect(cache.readNow(key, isSpaceSnapshot)).toBe(snapshot);
    expect(await cache.readLater(key, isSpaceSnapshot)).toBe(snapshot);
    cache.clear();
    expect(cache.readNow(key, isSpaceSnapshot)).toBeUndefined();
  });

  it('works in memory alone without local storage', () => {
    const cache = new SnapshotCache(null);
    cache.write(key, snapshot);
    expect(cache.readNow(key, isSpaceSnapshot)).toBe(snapshot);
  });

  it('clears every cache entry and leaves other local storage alone', () => {
    localStorage.setItem('last-space', 's1');
    localStorage.setItem('snapshot:left-by-an-earlier-run', '[]');
    const cache = new SnapshotCache(localStorage);
    cache.write(key, snapshot);
    cache.write(snapshotKeys.spaces('u1'), snapshot.spaces);
    cache.clear();
    expect(cache.readNow(key, isSpaceSnapshot)).toBeUndefined();
    expect(cache.readNow(snapshotKeys.spaces('u1'), isSpaceList)).toBeUndefined();
    expect(Object.keys(localStorage)).toEqual(['last-space']);
  });

  it("keeps only one person's entries, in memory and in local storage", () => {
    localStorage.setItem('last-space', 's1');
    localStorage.setItem('snapshot:space-u10-s1', '{}');
    localStorage.setItem('snapshot:frame-u1', '{}');
    localStorage.setItem('snapshot:frame-u2', '{}');
    localStorage.setItem('snapshot:frame-u10', '{}');
    const cache = new SnapshotCache(localStorage);
    cache.write(key, snapshot);
    cache.write(snapshotKeys.spaces('u1'), snapshot.spaces);
    cache.write(snapshotKeys.space('u2', 's1'), snapshot);
    cache.write(snapshotKeys.spaces('u2'), snapshot.spaces);
    cache.keepOnly('u1');
    expect(Object.keys(localStorage).sort()).toEqual([
      'last-space',
      'snapshot:frame-u1',
      'snapshot:space-u1-s1',
      'snapshot:spaces-u1',
    ]);
    expect(cache.readNow(key, isSpaceSnapshot)).toBe(snapshot);
    expect(cache.readNow(snapshotKeys.space('u2', 's1'), isSpaceSnapshot)).toBeUndefined();
    expect(cache.readNow(snapshotKeys.spaces('u2'), isSpaceList)).toBeUndefined();
  });
});

describe('isSpaceSnapshot', () => {
  it.each<[string, unknown, boolean]>([
    ['a full snapshot', snapshot, true],
    ['null', null, false],
    ['a list', [snapshot], false],
    ['a snapshot without hubs', { ...snapshot, hubs: undefined }, false],
    ['a snapshot with a channel without id', { ...snapshot, channels: [{ name: 'x' }] }, false],
    ['a snapshot with a member without user', { ...snapshot, members: [{ role: 'owner' }] }, false],
    ['a snapshot with a text count', { ...snapshot, unreadNotifications: '2' }, false],
    ['a snapshot with an endless count', { ...snapshot, unreadNotifications: Infinity }, false],
  ])('accepts %s: %s', (_, value, expected) => {
    expect(isSpaceSnapshot(value)).toBe(expected);
  });
});

describe('isSpaceList', () => {
  it.each<[unknown, boolean]>([
    [[], true],
    [snapshot.spaces, true],
    [[{ name: 'no id' }], false],
    [[null], false],
    [{ id: 's1' }, false],
  ])('accepts %j: %s', (value, expected) => {
    expect(isSpaceList(value)).toBe(expected);
  });
});
