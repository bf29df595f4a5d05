import { AuthClient } from '@supabase/auth-js';
import type { AsyncStorage } from '../storage/AsyncStorage';

/** Options of the page's authentication client. */
export interface AuthClientOptions {
  /** Where the client persists the session and the PKCE code verifier. */
  storage?: AsyncStorage;
  /** The sign-in flow; "pkce" unless given. */
  flowType?: string;
  /** The fetch every request goes through; the page's own unless given. */
  fetch?: typeof fetch;
}

/**
 * The key the session is kept under: the one the full backend library uses by default
 * ("sb-{first label of the backend host}-auth-token"), so sessions stored before stay found.
 */
export function sessionStorageKey(baseUrl: string): string {
  return `sb-${new URL(baseUrl).hostname.split('.')[0]}-auth-token`;
}

/**
 * Creates the authentication client alone, as the backend library would build it: a start
 * restores the session with it before the table and realtime clients are loaded.
 */
export function createAuthClient(
  baseUrl: string,
  publishableKey: string,
  options: AuthClientOptions = {},
): InstanceType<typeof AuthClient> {
  if (!options.storage) {
    throw new Error(
      'createAuthClient: pass `storage` (secureStorage from @hearthkit/native/secure-store)',
    );
  }
  const flowType = options.flowType ?? 'pkce';
  if (flowType !== 'pkce' && flowType !== 'implicit') {
    throw new Error(
      `createAuthClient: flowType must be "pkce" or "implicit", got ${JSON.stringify(flowType)}`,
    );
  }
  return new AuthClient({
    url: new URL('auth/v1', baseUrl.endsWith('/') ? baseUrl : `${baseUrl}/`).href,
    headers: { Authorization: `Bearer ${publishableKey}`, apikey: publishableKey },
    storageKey: sessionStorageKey(baseUrl),
    storage: options.storage,
    autoRefreshToken: true,
    persistSession: true,
    detectSessionInUrl: false,
    flowType,
    ...(options.fetch ? { fetch: options.fetch } : {}),
  });
}
