import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../storage/MemoryStorage';
import { createAuthClient, sessionStorageKey } from './createAuthClient';
import GoTrueAdminApi, {
  createCredential,
  createSiweMessage,
  WebAuthnApi,
} from './withoutUnusedAuth';

const url = 'http://127.0.0.1:9';
const key = 'sb_publishable_test_key';

/** A session as the client keeps it, valid for an hour. */
function storedSession() {
  return {
    access_token: 'a.b.c',
    refresh_token: 'r',
    token_type: 'bearer',
    expires_in: 3600,
    expires_at: Math.floor(Date.now() / 1000) + 3600,
    user: { id: 'u1', aud: 'authenticated', app_metadata: {}, user_metadata: {}, created_at: '' },
  };
}

describe('createAuthClient', () => {
  it('refuses to build a client without a storage', () => {
    expect(() => createAuthClient(url, key)).toThrow(
      'createAuthClient: pass `storage` (secureStorage from @hearthkit/native/secure-store)',
    );
  });

  it('refuses a flow type other than pkce or implicit, naming both and the value', () => {
    expect(() =>
      createAuthClient(url, key, { storage: new MemoryStorage(), flowType: 'magic' }),
    ).toThrow('createAuthClient: flowType must be "pkce" or "implicit", got "magic"');
  });

  it.each([undefined, 'pkce', 'implicit'])('builds a client for the flow type %s', (flowType) => {
    const client = createAuthClient(url, key, { storage: new MemoryStorage(), flowType });
    expect(typeof client.getSession).toBe('function');
  });

  it('reads the session the stored way: under the key, with the publishable key sent along', async () => {
    const storage = new MemoryStorage();
    const requests: Request[] = [];
    const fetchSpy = (async (input: RequestInfo | URL, init?: RequestInit) => {
      requests.push(new Request(input, init));
      return new Response('{}', { status: 500 });
    }) as typeof fetch;
    await storage.setItem('sb-127-auth-token', JSON.stringify(storedSession()));
    const client = createAuthClient(url, key, { storage, fetch: fetchSpy });
    const { data } = await client.getSession();
    expect(data.session?.user.id).toBe('u1');
    expect(requests).toEqual([]);
  });
});

describe('the authentication client as built', () => {
  // The build leaves out what the UI never uses (vite.config.ts, leaveOutUnusedAuth); the tests
  // load the client the same way, so every session test runs the client that ships.
  it('builds its administration and passkey parts from the stand-ins', () => {
    const client = createAuthClient(url, key, { storage: new MemoryStorage() });
    expect(client.admin).toBeInstanceOf(GoTrueAdminApi);
    expect(client.mfa.webauthn).toBeInstanceOf(WebAuthnApi);
  });

  it.each<[string, 'global' | 'local', number]>([
    ['everywhere', 'global', 204],
    ['on this device', 'local', 204],
    ['even when the service no longer knows the token', 'global', 401],
  ])('signs out %s through the service and forgets the session', async (_, scope, status) => {
    const storage = new MemoryStorage();
    const requests: Request[] = [];
    const fetchSpy = (async (input: RequestInfo | URL, init?: RequestInit) => {
      requests.push(new Request(input, init));
      return new Response(status === 204 ? null : '{"msg":"gone"}', { status });
    }) as typeof fetch;
    await storage.setItem('sb-127-auth-token', JSON.stringify(storedSession()));
    const client = createAuthClient(url, key, { storage, fetch: fetchSpy });
    const { error } = await client.signOut({ scope });
    expect(error).toBeNull();
    expect(requests.map((r) => [r.method, r.url, r.headers.get('Authorization')])).toEqual([
      ['POST', `${url}/auth/v1/logout?scope=${scope}`, 'Bearer a.b.c'],
    ]);
    expect(await storage.getItem('sb-127-auth-token')).toBeNull();
  });

  it.each([
    ['creating a passkey credential', () => createCredential()],
    ['signing an Ethereum message', () => createSiweMessage()],
  ])('refuses %s, naming what is left out', (_, use) => {
    expect(use).toThrow(/is not part of this build of the authentication client/);
  });
});

describe('sessionStorageKey', () => {
  it.each([
    ['http://127.0.0.1:54321', 'sb-127-auth-token'],
    ['https://abc.backend.example', 'sb-abc-auth-token'],
  ])('keeps the session of %s under %s', (address, expected) => {
    expect(sessionStorageKey(address)).toBe(expected);
  });
});
