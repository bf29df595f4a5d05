// Regression test for #13: wrong passwords are limited per account and per client address, with
// the 429 answer auth clients read, and right passwords are not counted.

import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { DEMO, PUBLISHABLE_KEY, startBackend, testClient } from '../lib/backend.mjs';

const started = [];
after(() => Promise.all(started.map((b) => b.stop())));

async function backend() {
  const b = await startBackend({ port: 0, seed: true });
  started.push(b);
  return b;
}

function guess(url, email, password = 'not-the-password') {
  return fetch(`${url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
}

describe('per account', () => {
  it('refuses guesses past the limit, even the right one, and tells the client to wait', async () => {
    const { url } = await backend();
    const email = DEMO.users.finn.email;
    for (let i = 0; i < 10; i++) {
      const res = await guess(url, email);
      assert.equal(res.status, 400);
      assert.equal((await res.json()).error_code, 'invalid_credentials');
    }
    const limited = await guess(url, email);
    assert.equal(limited.status, 429);
    assert.ok(Number(limited.headers.get('retry-after')) >= 1);
    assert.equal((await limited.json()).msg, 'Request rate limit reached');

    const { error } = await testClient(url).auth.signInWithPassword({
      email,
      password: DEMO.password,
    });
    assert.equal(error?.status, 429);
    assert.equal(error?.code, 'over_request_rate_limit');
    // Other accounts are not held up by this one's guesses.
    const other = await testClient(url).auth.signInWithPassword({
      email: DEMO.users.gia.email,
      password: DEMO.password,
    });
    assert.equal(other.error, null);
  });

  it('holds parallel guessers to the same limit', async () => {
    const { url } = await backend();
    const statuses = await Promise.all(
      Array.from({ length: 40 }, () => guess(url, DEMO.users.eve.email).then((r) => r.status)),
    );
    assert.equal(statuses.filter((s) => s === 400).length, 10);
    assert.equal(statuses.filter((s) => s === 429).length, 30);
  });

  it('does not count right passwords', async () => {
    const { url } = await backend();
    for (let i = 0; i < 15; i++) {
      const { error } = await testClient(url).auth.signInWithPassword({
        email: DEMO.users.ben.email,
        password: DEMO.password,
      });
      assert.equal(error, null);
    }
    for (let i = 0; i < 10; i++) {
      assert.equal((await guess(url, DEMO.users.ben.email)).status, 400);
    }
  });
});

describe('per address', () => {
  it('refuses guesses spread over many accounts once the address used its share', async () => {
    const { url } = await backend();
    let guesses = 0;
    let status = 400;
    while (status === 400 && guesses < 60) {
      guesses += 1;
      status = (await guess(url, `nobody-${guesses}@example.com`)).status;
    }
    assert.equal(status, 429);
    assert.ok(guesses > 30 && guesses < 60, `limited after ${guesses} guesses`);
    const { error } = await testClient(url).auth.signInWithPassword({
      email: DEMO.users.hal.email,
      password: DEMO.password,
    });
    assert.equal(error?.status, 429);
  });
});
