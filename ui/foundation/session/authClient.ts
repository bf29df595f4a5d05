import { invoke, isDesktop } from '@hearthkit/core';
import { connectionFetch } from '../connection/pageConnection';
import { deployment } from '../deployment';
import { ChunkedStorage } from '../storage/ChunkedStorage';
import { KeychainStorage } from '../storage/KeychainStorage';
import { MemoryStorage } from '../storage/MemoryStorage';
import { createAuthClient } from './createAuthClient';
import { LastUser } from './lastUser';

/**
 * The page's one authentication client: keychain-backed inside the desktop shell, memory-backed
 * elsewhere. Not part of the first paint: a start paints the last user's cached frame, then
 * loads this to read the session (`loadAuth` in `backend.ts`).
 */
export const auth = createAuthClient(deployment.backendUrl, deployment.publishableKey, {
  storage: isDesktop() ? new ChunkedStorage(new KeychainStorage(invoke)) : new MemoryStorage(),
  fetch: connectionFetch,
});

/**
 * Signs out. The last user is forgotten first, so a start after a sign-out cut short paints no
 * one's cached frame.
 */
export function signOut(options?: { scope: 'local' }): ReturnType<typeof auth.signOut> {
  LastUser.forget();
  return auth.signOut(options);
}
