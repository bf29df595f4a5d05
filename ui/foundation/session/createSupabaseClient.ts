import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import type { AsyncStorage } from '../storage/AsyncStorage';

/** Options of the one backend client. */
export interface BackendClientOptions {
  /** Where the library persists the session and the PKCE code verifier. */
  storage?: AsyncStorage;
  /** The sign-in flow; "pkce" unless given. */
  flowType?: string;
  /** The fetch every request goes through; the page's own unless given. */
  fetch?: typeof fetch;
}

/** Creates the backend client with the given session storage and sign-in flow. */
export function createSupabaseClient(
  baseUrl: string,
  publishableKey: string,
  options: BackendClientOptions = {},
): SupabaseClient {
  if (!options.storage) {
    throw new Error(
      'createSupabaseClient: pass `storage` (secureStorage from @hearthkit/native/secure-store)',
    );
  }
  const flowType = options.flowType ?? 'pkce';
  if (flowType !== 'pkce' && flowType !== 'implicit') {
    throw new Error(
      `createSupabaseClient: flowType must be "pkce" or "implicit", got ${JSON.stringify(flowType)}`,
    );
  }
  return createClient(baseUrl, publishableKey, {
    auth: {
      storage: options.storage,
      autoRefreshToken: true,
      persistSession: true,
      detectSessionInUrl: false,
      flowType,
    },
    ...(options.fetch ? { global: { fetch: options.fetch } } : {}),
  });
}
