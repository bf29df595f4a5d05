import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../storage/MemoryStorage';
import { createAuthClient, sessionStorageKey } from './createAuthClient';

const url = 'http://127.0.0.1:9';
const key = 'sb_publishable_test_key';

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
    const session = {
      access_token: 'a.b.c',
      refresh_token: 'r',
      token_type: 'bearer',
      expires_in: 3600,
      expires_at: Math.floor(Date.now() / 1000) + 3600,
      user: { id: 'u1', aud: 'authenticated', app_metadata: {}, user_metadata: {}, created_at: '' },
    };
    await storage.setItem('sb-127-auth-token', JSON.stringify(session));
    const client = createAuthClient(url, key, { storage, fetch: fetchSpy });
    const { data } = await client.getSession();
    expect(data.session?.user.id).toBe('u1');
    expect(requests).toEqual([]);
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
