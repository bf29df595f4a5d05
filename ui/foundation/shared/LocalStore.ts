/** The web view's local storage, or null when the page may not use it. */
function storage(): Storage | null {
  try {
    return typeof window === 'undefined' ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** Guarded local storage: reads yield null and writes do nothing when storage fails. */
export const LocalStore = {
  /** The value under `key`, or null when missing or unreadable. */
  get(key: string): string | null {
    try {
      return storage()?.getItem(key) ?? null;
    } catch {
      return null;
    }
  },
  /** Stores `value` under `key`; failures are ignored. */
  set(key: string, value: string): void {
    try {
      storage()?.setItem(key, value);
    } catch {
      // Storage full or refused: the value is simply not kept.
    }
  },
  /** Deletes `key`; failures are ignored. */
  clear(key: string): void {
    try {
      storage()?.removeItem(key);
    } catch {
      // Nothing to do: the key stays as it was.
    }
  },
  /** Every key that begins with `prefix`. */
  keys(prefix: string): string[] {
    try {
      const store = storage();
      if (!store) return [];
      const found: string[] = [];
      for (let i = 0; i < store.length; i++) {
        const key = store.key(i);
        if (key !== null && key.startsWith(prefix)) found.push(key);
      }
      return found;
    } catch {
      return [];
    }
  },
  /** Deletes every key that begins with `prefix` and returns how many it removed. */
  clearPrefix(prefix: string): number {
    let removed = 0;
    for (const key of LocalStore.keys(prefix)) {
      try {
        storage()?.removeItem(key);
        removed += 1;
      } catch {
        // Skip a key the storage refuses to delete.
      }
    }
    return removed;
  },
};
