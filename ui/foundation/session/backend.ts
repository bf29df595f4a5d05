import type { AuthClient } from '@supabase/auth-js';
import { ChatApi } from '../chat/ChatApi';
import { connectionFetch } from '../connection/pageConnection';
import { deployment } from '../deployment';

let loading: Promise<InstanceType<typeof AuthClient>> | undefined;

/**
 * The page's authentication client (`authClient.ts`), loaded on first use: the first paint of a
 * start with a cached frame runs without it.
 */
export function loadAuth(): Promise<InstanceType<typeof AuthClient>> {
  loading ??= import('./authClient').then((module) => module.auth);
  // A chunk that failed to load is tried again on the next call.
  loading.catch(() => {
    loading = undefined;
  });
  return loading;
}

/** The current session's access token (refreshed first when expired), or null when signed out. */
export async function currentAccessToken(): Promise<string | null> {
  const { data } = await (await loadAuth()).getSession();
  return data.session?.access_token ?? null;
}

/** The page's one chat service client. */
export const chatApi = new ChatApi({
  baseUrl: deployment.backendUrl,
  publishableKey: deployment.publishableKey,
  accessToken: currentAccessToken,
  fetch: connectionFetch,
});
