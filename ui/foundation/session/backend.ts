import { invoke, isDesktop } from '@hearthkit/core';
import { ChatApi } from '../chat/ChatApi';
import { connectionFetch } from '../connection/pageConnection';
import { deployment } from '../deployment';
import { ChunkedStorage } from '../storage/ChunkedStorage';
import { KeychainStorage } from '../storage/KeychainStorage';
import { MemoryStorage } from '../storage/MemoryStorage';
import { createAuthClient } from './createAuthClient';

/**
 * The page's one authentication client: keychain-backed inside the desktop shell, memory-backed
 * elsewhere. It is all a start needs to restore the session; the table and realtime clients
 * (`dataClient.ts`) load with the screens that use them.
 */
export const auth = createAuthClient(deployment.backendUrl, deployment.publishableKey, {
  storage: isDesktop() ? new ChunkedStorage(new KeychainStorage(invoke)) : new MemoryStorage(),
  fetch: connectionFetch,
});

/** The current session's access token (refreshed first when expired), or null when signed out. */
export async function currentAccessToken(): Promise<string | null> {
  const { data } = await auth.getSession();
  return data.session?.access_token ?? null;
}

/** The page's one chat service client. */
export const chatApi = new ChatApi({
  baseUrl: deployment.backendUrl,
  publishableKey: deployment.publishableKey,
  accessToken: currentAccessToken,
  fetch: connectionFetch,
});
