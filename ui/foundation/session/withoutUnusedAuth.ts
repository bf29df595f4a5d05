// Stands in, in the build, for three parts of the authentication client this UI never uses: the
// administration API (it needs the service's secret key, which no client holds) but for the
// sign-out request the client sends through it, passkeys and multi-factor WebAuthn, and Ethereum
// sign-in. People sign in with a password or a provider, so the client that reads the session at
// start ships about a fifth lighter. The client constructs the first two and names the rest; any
// other use of them fails with a clear error.
import { isAuthError } from '@supabase/auth-js/dist/module/lib/errors.js';
import { _request } from '@supabase/auth-js/dist/module/lib/fetch.js';
import { resolveFetch } from '@supabase/auth-js/dist/module/lib/helpers.js';
import type { Fetch } from '@supabase/auth-js/dist/module/lib/fetch.js';

const notInThisBuild = (what: string) =>
  new Error(`${what} is not part of this build of the authentication client.`);

const signOutScopes = ['global', 'local', 'others'];

/** The administration API, built by the client, which signs its own session out through it. */
export default class GoTrueAdminApi {
  private readonly url: string;
  private readonly headers: Record<string, string>;
  private readonly fetch: Fetch;

  constructor({
    url = '',
    headers = {},
    fetch,
  }: {
    url?: string;
    headers?: Record<string, string>;
    fetch?: Fetch;
  }) {
    this.url = url;
    this.headers = headers;
    this.fetch = resolveFetch(fetch);
  }

  /** Ends the session of `jwt` on the service, as the library's own does. */
  async signOut(jwt: string, scope = 'global'): Promise<{ data: null; error: unknown }> {
    if (!signOutScopes.includes(scope)) {
      throw new Error(
        `@supabase/auth-js: Parameter scope must be one of ${signOutScopes.join(', ')}`,
      );
    }
    try {
      await _request(this.fetch, 'POST', `${this.url}/logout?scope=${scope}`, {
        headers: this.headers,
        jwt,
        noResolveJson: true,
      });
      return { data: null, error: null };
    } catch (error) {
      if (isAuthError(error)) return { data: null, error };
      throw error;
    }
  }
}

/** The client's passkey and WebAuthn methods, built by the client and never called here. */
export class WebAuthnApi {
  constructor(_client?: unknown) {}
}

/** No WebAuthn here: the client's passkey flows answer "Browser does not support WebAuthn". */
export function browserSupportsWebAuthn(): boolean {
  return false;
}

function refuseWebAuthn(): never {
  throw notInThisBuild('WebAuthn');
}

export const createCredential = refuseWebAuthn;
export const getCredential = refuseWebAuthn;
export const deserializeCredentialCreationOptions = refuseWebAuthn;
export const deserializeCredentialRequestOptions = refuseWebAuthn;
export const serializeCredentialCreationResponse = refuseWebAuthn;
export const serializeCredentialRequestResponse = refuseWebAuthn;
export const webAuthnAbortService = { createNewAbortSignal: refuseWebAuthn };

function refuseEthereum(): never {
  throw notInThisBuild('Ethereum sign-in');
}

export const getAddress = refuseEthereum;
export const fromHex = refuseEthereum;
export const toHex = refuseEthereum;
export const createSiweMessage = refuseEthereum;
