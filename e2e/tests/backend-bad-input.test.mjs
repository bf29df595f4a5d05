// Bad input of every kind gets a clear error, and the backend keeps serving; plus CORS and a
// graceful stop that loses nothing.

import assert from 'node:assert/strict';
import { createHmac } from 'node:crypto';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { DEMO, PUBLISHABLE_KEY, signInDemo, startBackend, testClient } from '../lib/backend.mjs';

let backend;
let session;

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
  ({ session } = await signInDemo(backend.url, 'ann'));
});
after(() => backend?.stop());

const headers = (token = session.access_token) => ({
  apikey: PUBLISHABLE_KEY,
  authorization: `Bearer ${token}`,
  'content-type': 'application/json',
});

function base64url(value) {
  return Buffer.from(typeof value === 'string' ? value : JSON.stringify(value)).toString(
    'base64url',
  );
}

function signWith(secret, claims) {
  const input = `${base64url({ alg: 'HS256', typ: 'JWT' })}.${base64url(claims)}`;
  return `${input}.${createHmac('sha256', secret).update(input).digest('base64url')}`;
}

async function expectJsonError(res, status) {
  assert.equal(res.status, status);
  assert.match(res.headers.get('content-type'), /application\/json/);
  const body = await res.json();
  assert.ok(body.message || body.msg || body.error, 'the error names the problem');
  return body;
}

describe('malformed bodies', () => {
  for (const [label, url] of [
    ['the password grant', '/auth/v1/token?grant_type=password'],
    ['sign-up', '/auth/v1/signup'],
    ['search', '/rest/v1/rpc/search_messages'],
    ['the reset function', '/functions/v1/me/reset'],
  ]) {
    it(`${label} answers 400 to malformed JSON`, async () => {
      const res = await fetch(backend.url + url, {
        method: 'POST',
        headers: headers(),
        body: '{"email": ',
      });
      await expectJsonError(res, 400);
    });
  }

  it('answers 413 to a body over the limit', async () => {
    const res = await fetch(`${backend.url}/auth/v1/signup`, {
      method: 'POST',
      headers: headers(),
      body: JSON.stringify({ email: 'big@example.com', password: 'x'.repeat(2 * 1024 * 1024) }),
    });
    await expectJsonError(res, 413);
  });
});

describe('keys and tokens', () => {
  it('refuses requests without the publishable key or with another one', async () => {
    const url = `${backend.url}/rest/v1/message?select=id`;
    await expectJsonError(
      await fetch(url, { headers: { authorization: `Bearer ${session.access_token}` } }),
      401,
    );
    await expectJsonError(
      await fetch(url, {
        headers: { ...headers(), apikey: 'sb_publishable_not_ours_000000000000000' },
      }),
      401,
    );
  });

  it('refuses forged, foreign and expired access tokens', async () => {
    const secret = await readFile(path.join(backend.dataDir, 'signing-secret'), 'utf8');
    const [head, , signature] = session.access_token.split('.');
    const claims = JSON.parse(Buffer.from(session.access_token.split('.')[1], 'base64url'));
    const now = Math.floor(Date.now() / 1000);
    const tokens = {
      'changed claims': `${head}.${base64url({ ...claims, sub: DEMO.users.ben.id })}.${signature}`,
      'another secret': signWith('not the secret of this backend', claims),
      expired: signWith(secret, { ...claims, exp: now - 10 }),
      'not a token': 'abc.def',
      'alg none': `${base64url({ alg: 'none', typ: 'JWT' })}.${base64url(claims)}.`,
    };
    for (const [label, token] of Object.entries(tokens)) {
      const res = await fetch(`${backend.url}/rest/v1/message?select=id`, {
        headers: headers(token),
      });
      assert.equal(res.status, 401, label);
      await res.json();
    }
    const user = await fetch(`${backend.url}/auth/v1/user`, { headers: headers(tokens.expired) });
    await expectJsonError(user, 401);
  });
});

describe('table reads that are wrong', () => {
  const BAD = {
    'an unknown column': ['select=id,password', '42703'],
    'an unknown filter column': ['select=id&secret=eq.1', '42703'],
    'an unknown embed': ['select=id,app_user(email)', 'PGRST200'],
    'an unbalanced or': ['select=id&or=(id.eq.1,and(id.eq.2)', 'PGRST100'],
    'an unknown operator': ['select=id&id=drop.1', 'PGRST100'],
    'a bad order': ['select=id&order=created_at.sideways', 'PGRST100'],
    'a negative limit': ['select=id&limit=-1', 'PGRST100'],
    'a text for a number': ['select=id&reply_count=gt.many', '22P02'],
  };
  for (const [label, [query, code]] of Object.entries(BAD)) {
    it(`answers 400 ${code} to ${label}`, async () => {
      const res = await fetch(`${backend.url}/rest/v1/message?${query}`, { headers: headers() });
      const body = await expectJsonError(res, 400);
      assert.equal(body.code, code);
    });
  }

  it('treats values that look like SQL as plain values', async () => {
    const client = (await signInDemo(backend.url, 'eve')).client;
    for (const value of [
      "x' OR '1'='1",
      '1; DROP TABLE message; --',
      `${DEMO.channels.leads}' --`,
    ]) {
      const { data, error } = await client.from('message').select('id').eq('channel_id', value);
      assert.equal(error, null);
      assert.deepEqual(data, []);
      const viaOr = await client.from('message').select('id').or(`channel_id.eq."${value}"`);
      assert.deepEqual(viaOr.data, []);
    }
    const { data } = await client
      .from('message')
      .select('id')
      .eq('channel_id', DEMO.channels.general);
    assert.equal(data.length, 63, 'the table is intact and still served');
  });

  it('answers 404 and 405 as JSON and keeps serving', async () => {
    await expectJsonError(
      await fetch(`${backend.url}/rest/v1/nothing`, { headers: headers() }),
      404,
    );
    await expectJsonError(
      await fetch(`${backend.url}/rest/v1/message`, { method: 'DELETE', headers: headers() }),
      405,
    );
    await expectJsonError(
      await fetch(`${backend.url}/realtime/v1/websocket`, {
        headers: { apikey: 'wrong-key-0000000000' },
      }),
      401,
    );
    const ok = await fetch(`${backend.url}/auth/v1/user`, { headers: headers() });
    assert.equal(ok.status, 200);
  });
});

describe('browsers', () => {
  for (const [origin, allowed] of [
    ['hearthkit://localhost', true],
    ['http://127.0.0.1:5173', true],
    ['http://localhost:4173', true],
    ['http://127.0.0.1.evil.example', false],
    ['https://evil.example', false],
  ]) {
    it(`${allowed ? 'allows' : 'does not allow'} pages from ${origin}`, async () => {
      const res = await fetch(`${backend.url}/rest/v1/message?select=id`, {
        method: 'OPTIONS',
        headers: {
          origin,
          'access-control-request-method': 'GET',
          'access-control-request-headers': 'apikey, authorization',
        },
      });
      assert.equal(res.status, 204);
      assert.equal(res.headers.get('access-control-allow-origin'), allowed ? origin : null);
      if (allowed) assert.match(res.headers.get('access-control-allow-headers'), /apikey/);
    });
  }
});

describe('stopping', () => {
  it('stops cleanly on SIGTERM and keeps what was written', async () => {
    const dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-backend-keep-'));
    try {
      const first = await startBackend({ port: 0, dataDir });
      const credentials = { email: 'kept@example.com', password: 'secret-123' };
      assert.equal((await testClient(first.url).auth.signUp(credentials)).error, null);
      // An idle keep-alive connection must not hold the stop up.
      await fetch(`${first.url}/auth/v1/settings`, { headers: { apikey: PUBLISHABLE_KEY } });
      assert.deepEqual(await first.stop(), { code: 0, signal: null });
      assert.match(first.output.stderr, /^$/);

      const second = await startBackend({ port: 0, dataDir });
      try {
        assert.equal(
          (await testClient(second.url).auth.signInWithPassword(credentials)).error,
          null,
        );
      } finally {
        await second.stop();
      }
    } finally {
      await rm(dataDir, { recursive: true, force: true });
    }
  });
});
