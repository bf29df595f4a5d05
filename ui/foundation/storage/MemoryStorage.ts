import type { AsyncStorage } from './AsyncStorage';

/** A plain in-memory store for pages outside the desktop shell; nothing survives a reload. */
export class MemoryStorage implements AsyncStorage {
  private readonly values = new Map<string, string>();

  /** The value under `key`, or null. */
  async getItem(key: string): Promise<string | null> {
    return this.values.get(key) ?? null;
  }

  /** Stores `value` under `key`. */
  async setItem(key: string, value: string): Promise<void> {
    this.values.set(key, value);
  }

  /** Deletes `key`. */
  async removeItem(key: string): Promise<void> {
    this.values.delete(key);
  }
}
