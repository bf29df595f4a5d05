import { describe, expect, it } from 'vitest';
import { SnapshotCache, snapshotKeys } from '../space/SnapshotCache';
import { cachedStartUser, LastUser, settleSession } from './lastUser';

const spaces = [{ id: 's1', name: 'One', color: 'ocean', role: 'owner' }];

describe('LastUser', () => {
  it('remembers, reads and forgets the last user in local storage, with every frame copy', () => {
    expect(LastUser.get()).toBeNull();
    LastUser.remember('u1');
    expect(LastUser.get()).toBe('u1');
    expect(localStorage.getItem('last-user')).toBe('u1');
    localStorage.setItem('snapshot:frame-u1', '{}');
    localStorage.setItem('snapshot:frame-u2', '{}');
    localStorage.setItem('snapshot:spaces-u1', '[]');
    LastUser.forget();
    expect(LastUser.get()).toBeNull();
    expect(Object.keys(localStorage)).toEqual(['snapshot:spaces-u1']);
    localStorage.setItem('last-user', '');
    expect(LastUser.get()).toBeNull();
  });
});

describe('cachedStartUser', () => {
  const cache = new SnapshotCache(null);
  cache.write(snapshotKeys.spaces('u1'), spaces);
  cache.write(snapshotKeys.spaces('u4'), []);

  it.each<[string, string | null, string, string | null]>([
    ['the last user with a cached place, on the page root', 'u1', '', 'u1'],
    ['the same on "#/"', 'u1', '#/', 'u1'],
    ['no one without a last user', null, '', null],
    ['the last user in no space, whose empty list is cached (the spaces screen)', 'u4', '', 'u4'],
    ['no one when the last user has no cached spaces', 'u2', '', null],
    ['no one when the start opens another address', 'u1', '#/s/s1/people', null],
  ])('paints %s', (_, last, hash, expected) => {
    expect(cachedStartUser(last, hash, cache)).toBe(expected);
  });
});

describe('settleSession', () => {
  it.each([
    {
      name: 'the painted person confirmed carries on',
      painted: 'u1',
      remembered: 'u1',
      session: 'u1',
      expected: { lastUser: 'u1', keepOnlySessionUser: false, leaveAddress: false },
    },
    {
      name: 'no session forgets the last user (sign-in replaces the frame)',
      painted: 'u1',
      remembered: 'u1',
      session: null,
      expected: { lastUser: null, keepOnlySessionUser: false, leaveAddress: false },
    },
    {
      name: "another person's session erases the others' caches and leaves the address",
      painted: 'u1',
      remembered: 'u1',
      session: 'u2',
      expected: { lastUser: 'u2', keepOnlySessionUser: true, leaveAddress: true },
    },
    {
      name: 'a session without a painted frame keeps the address',
      painted: null,
      remembered: null,
      session: 'u2',
      expected: { lastUser: 'u2', keepOnlySessionUser: true, leaveAddress: false },
    },
    {
      name: 'the remembered person signing in again keeps their cache',
      painted: null,
      remembered: 'u2',
      session: 'u2',
      expected: { lastUser: 'u2', keepOnlySessionUser: false, leaveAddress: false },
    },
  ])('$name', ({ painted, remembered, session, expected }) => {
    expect(settleSession(painted, remembered, session)).toEqual(expected);
  });
});
