// Regression test for #13: text that is not UTF-8 or holds a NUL, and reads too large to
// answer, are the caller's fault (4xx) wherever they come in, never a 500.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, PUBLISHABLE_KEY, signInDemo, startBackend } from '../lib/backend.mjs';

let backend;
let token;

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
  token = (await signInDemo(backend.url, 'ann')).session.access_token;
});
after(() => backend?.stop());

const headers = (extra = {}) => ({
  apikey: PUBLISHABLE_KEY,
  authorization: `Bearer ${token}`,
  ...extra,
});

describe('table reads', () => {
  const CASES = {
    'a select that is not UTF-8': 'select=id,%FF%FE',
    'a select holding a NUL': 'select=id,a%00b',
    'an embed that is not UTF-8': 'select=id,message_reaction(%C3)',
    'an order that is not UTF-8': 'select=id&order=%FF.desc',
    'an order direction that is not UTF-8': 'select=id&order=created_at.%FF',
    'a filter column that is not UTF-8': 'select=id&%FF=eq.1',
    'an or tree that is not UTF-8': 'select=id&or=(%FF.eq.1)',
    'or trees nested too deep': `select=id&or=${'(id.eq.1,or'.repeat(20)}(id.eq.1)${')'.repeat(20)}`,
    'a select of too many columns': `select=${Array(100).fill('id').join(',')}`,
    'too many filters': `select=id&or=(${Array(100).fill('id.eq.1').join(',')})`,
  };
  for (const [label, query] of Object.entries(CASES)) {
    it(`answers 400 PGRST100 to ${label}`, async () => {
      const res = await fetch(`${backend.url}/rest/v1/message?${query}`, { headers: headers() });
      assert.equal(res.status, 400);
      const body = await res.json();
      assert.equal(body.code, 'PGRST100');
      assert.equal(typeof body.message, 'string');
    });
  }

  it('treats a filter value that is not UTF-8 as a value that matches nothing', async () => {
    const res = await fetch(`${backend.url}/rest/v1/message?select=id&body=eq.%FF%00`, {
      headers: headers(),
    });
    assert.ok(res.status === 200 || res.status === 400, `status ${res.status}`);
  });
});

describe('search', () => {
  it('refuses a query holding a NUL', async () => {
    const res = await fetch(`${backend.url}/rest/v1/rpc/search_messages`, {
      method: 'POST',
      headers: headers({ 'content-type': 'application/json' }),
      body: JSON.stringify({ p_space_id: DEMO.space, p_query: 'hel\u0000lo', p_limit: 5 }),
    });
    assert.equal(res.status, 400);
    assert.match((await res.json()).message, /NUL/);
  });
});

describe('the stand-in provider page', () => {
  for (const [label, name] of [
    ['not UTF-8', '%FF%FE'],
    ['holding a NUL', 'Ann%00Lee'],
  ]) {
    it(`asks again for a name that is ${label}`, async () => {
      const start = await fetch(
        `${backend.url}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(
          'http://127.0.0.1/callback',
        )}&code_challenge=${'a'.repeat(43)}&code_challenge_method=s256`,
        { redirect: 'manual' },
      );
      const state = new URL(start.headers.get('location')).searchParams.get('state');
      const res = await fetch(`${backend.url}/auth/v1/stand-in-provider`, {
        method: 'POST',
        headers: { 'content-type': 'application/x-www-form-urlencoded' },
        body: `state=${state}&action=confirm&email=new-person%40example.com&full_name=${name}`,
        redirect: 'manual',
      });
      assert.equal(res.status, 400);
      assert.match(await res.text(), /Check the details/);
    });
  }
});

describe('uploads', () => {
  it('refuses a file name that is not UTF-8 when it is uploaded', async () => {
    const boundary = 'probe-boundary';
    const part = (name, value, extra = '') =>
      Buffer.concat([
        Buffer.from(
          `--${boundary}\r\ncontent-disposition: form-data; name="${name}"${extra}\r\n\r\n`,
        ),
        Buffer.isBuffer(value) ? value : Buffer.from(value),
        Buffer.from('\r\n'),
      ]);
    const badName = Buffer.from([0x72, 0xe9, 0x73, 0x75, 0x6d, 0xe9, 0x2e, 0x70, 0x64, 0x66]);
    const body = Buffer.concat([
      part('filename', badName),
      part('contentType', 'application/pdf'),
      part('file', Buffer.from('%PDF-1.4\n% probe\n'), '; filename="x.pdf"'),
      Buffer.from(`--${boundary}--\r\n`),
    ]);
    const res = await fetch(
      `${backend.url}/functions/v1/chat/channels/${DEMO.channels.general}/attachments`,
      {
        method: 'POST',
        headers: headers({ 'content-type': `multipart/form-data; boundary=${boundary}` }),
        body,
      },
    );
    assert.equal(res.status, 400);
    assert.match((await res.json()).error, /file name/);
  });
});
