import { afterEach, describe, expect, it, vi } from 'vitest';
import { LastPlace } from './LastPlace';
import { LocalStore } from './LocalStore';

afterEach(() => vi.restoreAllMocks());

describe('LocalStore', () => {
  it('gets, sets, lists and clears keys by prefix', () => {
    LocalStore.set('snapshot:a', '1');
    LocalStore.set('snapshot:b', '2');
    LocalStore.set('last-space', 's1');
    expect(LocalStore.get('snapshot:a')).toBe('1');
    expect(LocalStore.keys('snapshot:').sort()).toEqual(['snapshot:a', 'snapshot:b']);
    expect(LocalStore.clearPrefix('snapshot:')).toBe(2);
    expect(LocalStore.keys('')).toEqual(['last-space']);
    LocalStore.clear('last-space');
    expect(LocalStore.get('last-space')).toBeNull();
  });

  it('reads nothing and writes nothing when storage throws', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('quota');
    });
    vi.spyOn(Storage.prototype, 'key').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(() => LocalStore.set('k', 'v')).not.toThrow();
    expect(LocalStore.get('k')).toBeNull();
    expect(LocalStore.keys('')).toEqual([]);
    expect(LocalStore.clearPrefix('')).toBe(0);
  });
});

describe('LastPlace', () => {
  it('remembers the last space and the last channel per space', () => {
    LastPlace.rememberSpace('s1');
    LastPlace.rememberChannel('s1', 'c1');
    LastPlace.rememberChannel('s2', 'c9');
    expect([
      LastPlace.space(),
      LastPlace.channel('s1'),
      LastPlace.channel('s2'),
      LastPlace.channel('s3'),
    ]).toEqual(['s1', 'c1', 'c9', null]);
    expect(localStorage.getItem('last-channel:s1')).toBe('c1');
  });
});
