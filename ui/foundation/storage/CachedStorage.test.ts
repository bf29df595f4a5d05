import { describe, expect, it, vi } from 'vitest';
import type { AsyncStorage } from './AsyncStorage';
import { CachedStorage } from './CachedStorage';
import { MemoryStorage } from './MemoryStorage';

/** A lower store that counts reads and can hold each read until released. */
function countingStore(initial: Record<string, string> = {}) {
  const inner = new MemoryStorage();
  for (const [key, value] of Object.entries(initial)) void inner.setItem(key, value);
  const gates: (() => void)[] = [];
  let holdReads = false;
  const store: AsyncStorage & { reads: number } = {
    reads: 0,
    async getItem(key) {
      store.reads += 1;
      const value = await inner.getItem(key);
      if (holdReads) await new Promise<void>((release) => gates.push(release));
      return value;
    },
    setItem: vi.fn((key: string, value: string) => inner.setItem(key, value)),
    removeItem: vi.fn((key: string) => inner.removeItem(key)),
  };
  return {
    store,
    inner,
    hold: () => (holdReads = true),
    release: () => {
      holdReads = false;
      gates.splice(0).forEach((release) => release());
    },
  };
}

describe('CachedStorage', () => {
  it('reads a stored value from the lower store once', async () => {
    const { store } = countingStore({ session: 'token' });
    const cached = new CachedStorage(store);
    await expect(cached.getItem('session')).resolves.toBe('token');
    await expect(cached.getItem('session')).resolves.toBe('token');
    expect(store.reads).toBe(1);
  });

  it('asks again for a missing value, which may have failed to read', async () => {
    const { store, inner } = countingStore();
    const cached = new CachedStorage(store);
    await expect(cached.getItem('session')).resolves.toBeNull();
    await inner.setItem('session', 'later');
    await expect(cached.getItem('session')).resolves.toBe('later');
    expect(store.reads).toBe(2);
  });

  it('answers its own writes and removals without reading', async () => {
    const { store, inner } = countingStore({ session: 'old' });
    const cached = new CachedStorage(store);
    await cached.setItem('session', 'new');
    expect(await inner.getItem('session')).toBe('new');
    await expect(cached.getItem('session')).resolves.toBe('new');
    expect(store.reads).toBe(0);
    await cached.removeItem('session');
    expect(await inner.getItem('session')).toBeNull();
    await expect(cached.getItem('session')).resolves.toBeNull();
  });

  it('never keeps what a read saw before a later write or removal', async () => {
    for (const change of ['write', 'remove'] as const) {
      const { store, hold, release } = countingStore({ session: 'old' });
      const cached = new CachedStorage(store);
      hold();
      const early = cached.getItem('session');
      await Promise.resolve();
      const done =
        change === 'write' ? cached.setItem('session', 'new') : cached.removeItem('session');
      release();
      await expect(early).resolves.toBe('old');
      await done;
      await expect(cached.getItem('session')).resolves.toBe(change === 'write' ? 'new' : null);
    }
  });

  it('forgets a value whose write failed', async () => {
    const { store } = countingStore({ session: 'old' });
    vi.mocked(store.setItem).mockRejectedValueOnce(new Error('refused'));
    const cached = new CachedStorage(store);
    await expect(cached.setItem('session', 'new')).rejects.toThrow('refused');
    await expect(cached.getItem('session')).resolves.toBe('old');
  });
});
