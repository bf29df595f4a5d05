// The real supabase-js against the local backend: sign-up, sign-in, refresh, provider sign-in
// through the stand-in page, sign-out, confirmation and the reset function.

import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { DEMO, PUBLISHABLE_KEY, signInDemo, startBackend, testClient } from '../lib/backend.mjs';

const CALLBACK = 'banterly-desktop://auth/callback';
let backend;

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
});
after(() => backend?.stop());

async function outbox(dataDir) {
  const dir = path.join(dataDir, 'outbox');
  const names = await readdir(dir).catch(() => []);
  return Promise.all(names.sort().map((n) => readFile(path.join(dir, n), 'utf8')));
}

describe('sign-up and sign-in', () => {
  it('signs up with metadata and gets a session at once', async () => {
    const client = testClient(backend.url);
    const { data, error } = await client.auth.signUp({
      email: 'new.person@example.com',
      password: 'secret-123',
      options: { data: { full_name: 'New Person' } },
    });
    assert.equal(error, null);
    assert.ok(data.session?.access_token);
    assert.equal(data.user.email, 'new.person@example.com');
    assert.equal(data.user.user_metadata.full_name, 'New Person');
    const { data: again } = await client.auth.getUser();
    assert.equal(again.user.id, data.user.id);
  });

  for (const [label, credentials, message] of [
    [
      'an existing address',
      { email: 'ann@example.com', password: 'secret-123' },
      'User already registered',
    ],
    [
      'a short password',
      { email: 'short@example.com', password: '123' },
      'Password should be at least 6 characters.',
    ],
    [
      'a malformed address',
      { email: 'not-an-address', password: 'secret-123' },
      'Unable to validate email address: invalid format',
    ],
  ]) {
    it(`refuses ${label} with the service's message`, async () => {
      const { data, error } = await testClient(backend.url).auth.signUp(credentials);
      assert.equal(data.session, null);
      assert.equal(error?.message, message);
    });
  }

  it('signs in with a password and refuses a wrong one with "Invalid login credentials"', async () => {
    const { session } = await signInDemo(backend.url, 'ann');
    assert.equal(session.user.id, DEMO.users.ann.id);
    for (const email of ['ann@example.com', 'nobody@example.com']) {
      const { error } = await testClient(backend.url).auth.signInWithPassword({
        email,
        password: 'wrong-password',
      });
      assert.equal(error?.message, 'Invalid login credentials');
      assert.equal(error?.status, 400);
    }
  });
});

describe('refresh tokens', () => {
  it('rotates the refresh token and refuses the used one', async () => {
    const { client, session } = await signInDemo(backend.url, 'ben');
    const { data, error } = await client.auth.refreshSession();
    assert.equal(error, null);
    assert.notEqual(data.session.refresh_token, session.refresh_token);

    const reuse = await fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
      method: 'POST',
      headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
      body: JSON.stringify({ refresh_token: session.refresh_token }),
    });
    assert.equal(reuse.status, 400);
    assert.equal((await reuse.json()).message, 'Invalid Refresh Token: Already Used');
  });

  // Regression test for #13: a used token coming back means it was copied, so the whole session
  // ends, the newest refresh token and access token included.
  it('ends the whole session when a used refresh token comes back', async () => {
    const { client, session } = await signInDemo(backend.url, 'eve');
    const { data } = await client.auth.refreshSession();
    const refresh = (token) =>
      fetch(`${backend.url}/auth/v1/token?grant_type=refresh_token`, {
        method: 'POST',
        headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
        body: JSON.stringify({ refresh_token: token }),
      });
    assert.equal((await refresh(session.refresh_token)).status, 400);

    const newest = await refresh(data.session.refresh_token);
    assert.equal(newest.status, 400);
    assert.equal((await newest.json()).error_code, 'refresh_token_not_found');
    const user = await fetch(`${backend.url}/auth/v1/user`, {
      headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${data.session.access_token}` },
    });
    assert.equal(user.status, 403);
    // Other sessions of the same person stand.
    const other = await signInDemo(backend.url, 'eve');
    assert.equal((await other.client.auth.getUser()).error, null);
  });
});

describe('provider sign-in through the stand-in page', () => {
  async function walkProvider(client, form) {
    const { data, error } = await client.auth.signInWithOAuth({
      provider: 'google',
      options: { redirectTo: CALLBACK, skipBrowserRedirect: true },
    });
    assert.equal(error, null);
    const start = await fetch(data.url, { redirect: 'manual' });
    assert.equal(start.status, 302);
    const pageUrl = start.headers.get('location');
    const page = await (await fetch(pageUrl)).text();
    const state = page.match(/name="state" value="([^"]+)"/)?.[1];
    assert.ok(state, 'the page carries its state');
    const confirm = await fetch(new URL('/auth/v1/stand-in-provider', pageUrl), {
      method: 'POST',
      redirect: 'manual',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ state, ...form }),
    });
    assert.equal(confirm.status, 302);
    return new URL(confirm.headers.get('location'));
  }

  it('returns a code to the redirect target that the pkce grant exchanges for a session', async () => {
    const client = testClient(backend.url);
    const callback = await walkProvider(client, {
      email: 'gina@example.com',
      full_name: 'Gina Park',
      action: 'confirm',
    });
    assert.equal(`${callback.protocol}//${callback.host}${callback.pathname}`, CALLBACK);
    const code = callback.searchParams.get('code');
    const { data, error } = await client.auth.exchangeCodeForSession(code);
    assert.equal(error, null);
    assert.equal(data.session.user.email, 'gina@example.com');
    assert.equal(data.session.user.user_metadata.full_name, 'Gina Park');

    const replay = await testClient(backend.url).auth.exchangeCodeForSession(code);
    assert.ok(replay.error, 'a code works once');
  });

  it('refuses a code with the wrong verifier', async () => {
    const client = testClient(backend.url);
    const callback = await walkProvider(client, {
      email: 'gina@example.com',
      full_name: 'Gina Park',
      action: 'confirm',
    });
    const res = await fetch(`${backend.url}/auth/v1/token?grant_type=pkce`, {
      method: 'POST',
      headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
      body: JSON.stringify({
        auth_code: callback.searchParams.get('code'),
        code_verifier: 'x'.repeat(50),
      }),
    });
    assert.equal(res.status, 400);
    assert.equal((await res.json()).code, 'bad_code_verifier');
  });

  it('reports a cancelled sign-in as an error in the callback', async () => {
    const callback = await walkProvider(testClient(backend.url), { action: 'cancel' });
    assert.equal(callback.searchParams.get('error'), 'access_denied');
    assert.ok(callback.searchParams.get('error_description'));
  });

  it('never signs into an account that was made with a password', async () => {
    const client = testClient(backend.url);
    const { data } = await client.auth.signInWithOAuth({
      provider: 'google',
      options: { redirectTo: CALLBACK, skipBrowserRedirect: true },
    });
    const pageUrl = (await fetch(data.url, { redirect: 'manual' })).headers.get('location');
    const state = (await (await fetch(pageUrl)).text()).match(/name="state" value="([^"]+)"/)[1];
    const res = await fetch(new URL('/auth/v1/stand-in-provider', pageUrl), {
      method: 'POST',
      redirect: 'manual',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({
        state,
        email: DEMO.users.ann.email,
        full_name: 'Not Ann',
        action: 'confirm',
      }),
    });
    assert.equal(res.status, 403);
    assert.equal(res.headers.get('location'), null);
  });

  it('refuses a redirect target that is not allowed', async () => {
    const target = encodeURIComponent('https://evil.example/steal');
    const res = await fetch(
      `${backend.url}/auth/v1/authorize?provider=google&redirect_to=${target}&code_challenge=abc&code_challenge_method=s256`,
      { redirect: 'manual' },
    );
    assert.equal(res.status, 400);
  });
});

describe('sign-out', () => {
  it('with scope local ends only this session; without scope ends them all', async () => {
    const first = await signInDemo(backend.url, 'cara');
    const second = await signInDemo(backend.url, 'cara');
    const third = await signInDemo(backend.url, 'cara');

    assert.equal((await first.client.auth.signOut({ scope: 'local' })).error, null);
    assert.equal((await first.client.auth.getSession()).data.session, null);
    const user = (token) =>
      fetch(`${backend.url}/auth/v1/user`, {
        headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${token}` },
      });
    assert.equal((await user(first.session.access_token)).status, 403);
    assert.equal((await user(second.session.access_token)).status, 200);

    assert.equal((await second.client.auth.signOut()).error, null);
    assert.equal((await user(third.session.access_token)).status, 403);
    const { error } = await third.client.auth.refreshSession();
    assert.ok(error, 'refresh tokens of ended sessions are refused');
  });
});

describe('password reset function', () => {
  it('answers alike for known and unknown addresses and writes one e-mail to the outbox', async () => {
    const before = (await outbox(backend.dataDir)).length;
    for (const email of ['eve@example.com', 'nobody@example.com']) {
      const res = await fetch(`${backend.url}/functions/v1/me/reset`, {
        method: 'POST',
        headers: {
          apikey: PUBLISHABLE_KEY,
          authorization: `Bearer ${PUBLISHABLE_KEY}`,
          'content-type': 'application/json',
        },
        body: JSON.stringify({ email }),
      });
      assert.equal(res.status, 200);
      assert.deepEqual(await res.json(), { ok: true });
    }
    const mails = await outbox(backend.dataDir);
    assert.equal(mails.length, before + 1);
    assert.match(mails.at(-1), /^To: eve@example.com/);

    // The link leads to a page that sets a new password once.
    const link = mails.at(-1).match(/http:\/\/\S+\/auth\/v1\/verify\?\S+/)[0];
    const token = (await (await fetch(link)).text()).match(/name="token" value="([^"]+)"/)[1];
    const save = (password) =>
      fetch(`${backend.url}/auth/v1/recover-password`, {
        method: 'POST',
        headers: { 'content-type': 'application/x-www-form-urlencoded' },
        body: new URLSearchParams({ token, password }),
      });
    assert.equal((await save('new-secret-1')).status, 200);
    assert.equal((await save('new-secret-2')).status, 400, 'the link works once');
    const signIn = (password) =>
      testClient(backend.url).auth.signInWithPassword({ email: 'eve@example.com', password });
    assert.equal((await signIn('new-secret-1')).error, null);
    assert.equal((await signIn(DEMO.password)).error?.message, 'Invalid login credentials');
  });
});

describe('with e-mail confirmation required', () => {
  let strict;
  before(async () => {
    strict = await startBackend({ port: 0, env: { BANTERLY_BACKEND_CONFIRM_EMAIL: 'true' } });
  });
  after(() => strict?.stop());

  it('signs up without a session, refuses sign-in until the link is followed', async () => {
    const client = testClient(strict.url);
    const credentials = { email: 'careful@example.com', password: 'secret-123' };
    const { data, error } = await client.auth.signUp(credentials);
    assert.equal(error, null);
    assert.equal(data.session, null);
    assert.equal(data.user.email, 'careful@example.com');

    assert.equal(
      (await client.auth.signInWithPassword(credentials)).error?.message,
      'Email not confirmed',
    );
    const [mail] = await outbox(strict.dataDir);
    const link = mail.match(/http:\/\/\S+\/auth\/v1\/verify\?\S+/)[0];
    assert.equal((await fetch(link)).status, 200);
    assert.equal((await client.auth.signInWithPassword(credentials)).error, null);
  });
});
