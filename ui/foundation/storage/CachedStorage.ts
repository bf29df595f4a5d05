import type { AsyncStorage } from './AsyncStorage';

/**
 * Remembers what this page last read or wrote through a lower store, so repeated reads of one
 * item (the backend library reads its session before every request) cost no round trip to the
 * host. The page is the store's only writer (one instance, one window), so what it wrote last is
 * what the store holds. Missing items are not remembered: a failed read looks the same as a
 * missing one and must not stick.
 */
export class CachedStorage implements AsyncStorage {
  private readonly lower: AsyncStorage;
  private readonly values = new Map<string, string>();
  // Bumped by every write or removal, so a read that started before one never caches its answer.
  private readonly versions = new Map<string, number>();

  constructor(lower: AsyncStorage) {
    this.lower = lower;
  }

  /** The value this page last saw under `key`, else the lower store's. */
  async getItem(key: string): Promise<string | null> {
    const held = this.values.get(key);
    if (held !== undefined) return held;
    const version = this.versionOf(key);
    const value = await this.lower.getItem(key);
    if (value !== null && this.versionOf(key) === version) this.values.set(key, value);
    return value;
  }

  /** Remembers the value at once and writes it through; a write that fails is forgotten. */
  async setItem(key: string, value: string): Promise<void> {
    const version = this.bump(key);
    this.values.set(key, value);
    try {
      await this.lower.setItem(key, value);
    } catch (error) {
      if (this.versionOf(key) === version) this.values.delete(key);
      throw error;
    }
  }

  /** Forgets the value and removes it from the lower store. */
  async removeItem(key: string): Promise<void> {
    this.bump(key);
    await this.lower.removeItem(key);
  }

  private versionOf(key: string): number {
    return this.versions.get(key) ?? 0;
  }

  private bump(key: string): number {
    const next = this.versionOf(key) + 1;
    this.versions.set(key, next);
    this.values.delete(key);
    return next;
  }
}
