import { describe, expect, it, vi } from 'vitest';
import { KeychainStorage, keychainWarning } from './KeychainStorage';

/** A stand-in for the shell's secret commands backed by a map, able to refuse writes. */
function fakeKeychain(options: { refuseWrites?: boolean; refuseReads?: boolean } = {}) {
  const items = new Map<string, string>();
  const invoke = vi.fn(async (command: string, args: Record<string, unknown>) => {
    const key = String(args.key);
    if (command === 'secret_get') {
      if (options.refuseReads) throw 'keyring locked';
      return items.get(key) ?? null;
    }
    if (command === 'secret_set') {
      if (options.refuseWrites) throw 'The name org.freedesktop.secrets was not provided';
      items.set(key, String(args.value));
      return null;
    }
    if (command === 'secret_delete') {
      items.delete(key);
      return null;
    }
    throw `unknown command ${command}`;
  });
  return { items, invoke };
}

describe('KeychainStorage', () => {
  it('stores, reads and deletes through the secret commands', async () => {
    const { items, invoke } = fakeKeychain();
    const store = new KeychainStorage(invoke, vi.fn());
    await store.setItem('s.0', 'chunk');
    expect(items.get('s.0')).toBe('chunk');
    await expect(store.getItem('s.0')).resolves.toBe('chunk');
    await store.removeItem('s.0');
    expect(items.has('s.0')).toBe(false);
    expect(invoke.mock.calls.map(([command, args]) => [command, args])).toEqual([
      ['secret_set', { key: 's.0', value: 'chunk' }],
      ['secret_get', { key: 's.0' }],
      ['secret_delete', { key: 's.0' }],
    ]);
  });

  it('keeps refused writes in memory and warns only once', async () => {
    const { invoke } = fakeKeychain({ refuseWrites: true });
    const warn = vi.fn();
    const store = new KeychainStorage(invoke, warn);
    await store.setItem('a', '1');
    await store.setItem('b', '2');
    await expect(store.getItem('a')).resolves.toBe('1');
    await expect(store.getItem('b')).resolves.toBe('2');
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith(keychainWarning, expect.anything());
    await store.removeItem('a');
    await expect(store.getItem('a')).resolves.toBeNull();
  });

  it('reads a failed secret_get as missing and ignores a failed delete', async () => {
    const invoke = vi.fn(async () => {
      throw new Error('no bus');
    });
    const store = new KeychainStorage(invoke, vi.fn());
    await expect(store.getItem('x')).resolves.toBeNull();
    await expect(store.removeItem('x')).resolves.toBeUndefined();
  });

  it('drops the fallback once the keychain accepts the value again', async () => {
    const keychain = fakeKeychain({ refuseWrites: true });
    const store = new KeychainStorage(keychain.invoke, vi.fn());
    await store.setItem('k', 'memory');
    keychain.invoke.mockImplementation(async (command: string, args: Record<string, unknown>) => {
      if (command === 'secret_set') keychain.items.set(String(args.key), String(args.value));
      return command === 'secret_get' ? (keychain.items.get(String(args.key)) ?? null) : null;
    });
    await store.setItem('k', 'keychain');
    keychain.items.set('k', 'changed elsewhere');
    await expect(store.getItem('k')).resolves.toBe('changed elsewhere');
  });
});
