// The host's keychain commands: one text secret per key in the system's Secret Service.
import { invoke } from './core';

/** The secret stored under `key`, or null when there is none. */
export function secretGet(key: string): Promise<string | null> {
  return invoke<string | null>('secret_get', { key });
}

/** Stores `value` under `key`, replacing an earlier value. */
export function secretSet(key: string, value: string): Promise<void> {
  return invoke<null>('secret_set', { key, value }).then(() => undefined);
}

/** Removes the secret under `key`; succeeds when there was none. */
export function secretDelete(key: string): Promise<void> {
  return invoke<null>('secret_delete', { key }).then(() => undefined);
}
