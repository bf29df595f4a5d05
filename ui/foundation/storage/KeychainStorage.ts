import type { AsyncStorage } from './AsyncStorage';

/** Runs one host command and resolves to its answer. */
export type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

/** The one warning logged when the keychain refuses a write. */
export const keychainWarning =
  'No OS keychain available; this sign-in will not be remembered after quitting.';

/** The OS keychain through the shell's secret commands, with an in-memory fallback for refused writes. */
export class KeychainStorage implements AsyncStorage {
  private readonly invoke: Invoke;
  private readonly warn: (message: string, error: unknown) => void;
  private readonly fallback = new Map<string, string>();
  private warned = false;

  constructor(invoke: Invoke, warn: (message: string, error: unknown) => void = console.warn) {
    this.invoke = invoke;
    this.warn = warn;
  }

  /** The fallback value if one is held, else the keychain's; a failed read is a missing entry. */
  async getItem(key: string): Promise<string | null> {
    const held = this.fallback.get(key);
    if (held !== undefined) return held;
    try {
      const value = await this.invoke('secret_get', { key });
      return typeof value === 'string' ? value : null;
    } catch {
      return null;
    }
  }

  /** Writes to the keychain; when it refuses, keeps the value in memory and warns once. */
  async setItem(key: string, value: string): Promise<void> {
    try {
      await this.invoke('secret_set', { key, value });
      this.fallback.delete(key);
    } catch (error) {
      this.fallback.set(key, value);
      if (!this.warned) {
        this.warned = true;
        this.warn(keychainWarning, error);
      }
    }
  }

  /** Drops the fallback value and deletes the keychain entry; failures are ignored. */
  async removeItem(key: string): Promise<void> {
    this.fallback.delete(key);
    try {
      await this.invoke('secret_delete', { key });
    } catch {
      // Signing out must not fail because the keychain is unavailable.
    }
  }
}
