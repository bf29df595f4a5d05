import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../storage/MemoryStorage';
import { createSupabaseClient } from './createSupabaseClient';

const url = 'http://127.0.0.1:9';
const key = 'sb_publishable_test_key';

describe('createSupabaseClient', () => {
  it('refuses to build a client without a storage', () => {
    expect(() => createSupabaseClient(url, key)).toThrow(
      'createSupabaseClient: pass `storage` (secureStorage from @hearthkit/native/secure-store)',
    );
  });

  it('refuses a flow type other than pkce or implicit, naming both and the value', () => {
    expect(() =>
      createSupabaseClient(url, key, { storage: new MemoryStorage(), flowType: 'magic' }),
    ).toThrow('createSupabaseClient: flowType must be "pkce" or "implicit", got "magic"');
  });

  it.each([undefined, 'pkce', 'implicit'])('builds a client for the flow type %s', (flowType) => {
    const client = createSupabaseClient(url, key, { storage: new MemoryStorage(), flowType });
    expect(typeof client.auth.getSession).toBe('function');
  });
});
