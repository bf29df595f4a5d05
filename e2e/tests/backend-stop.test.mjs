// Regression test for #13: on SIGTERM every request whose head has arrived is answered before the
// backend exits, and what it answered is what it stored. Most of these calls carry no retry key
// (reaction toggles, read marks, settings), so a lost answer would leave the client wrong.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, it } from 'node:test';
import { DEMO, PUBLISHABLE_KEY, signInDemo, startBackend } from '../lib/backend.mjs';

let dataDir;
before(async () => {
  dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-backend-stop-'));
});
after(() => rm(dataDir, { recursive: true, force: true }));

/** One request on its own connection: resolves when its head and body are in the kernel. */
function sendRaw(url, method, target, token, body) {
  const { hostname, port } = new URL(url);
  const text = JSON.stringify(body);
  const request =
    `${method} ${target} HTTP/1.1\r\nhost: ${hostname}:${port}\r\napikey: ${PUBLISHABLE_KEY}\r\n` +
    (token ? `authorization: Bearer ${token}\r\n` : '') +
    `content-type: application/json\r\ncontent-length: ${Buffer.byteLength(text)}\r\n\r\n${text}`;
  const socket = net.connect(Number(port), hostname);
  let data = '';
  socket.setEncoding('utf8');
  socket.on('data', (chunk) => (data += chunk));
  const answer = new Promise((resolve) => {
    socket.on('error', (error) => resolve({ error: error.code }));
    socket.on('close', () =>
      resolve({ status: Number(/^HTTP\/1\.1 (\d{3})/.exec(data)?.[1] ?? 0) }),
    );
  });
  const written = new Promise((resolve) => socket.write(request, () => resolve()));
  return { written, answer };
}

it('answers every request that arrived before SIGTERM and stores what it answered', async () => {
  const first = await startBackend({ port: 0, seed: true, dataDir });
  const { session } = await signInDemo(first.url, 'ann');
  const token = session.access_token;
  const chat = '/functions/v1/chat';
  const calls = [];
  for (let n = 1; n <= 20; n++) {
    calls.push({
      kind: 'reaction',
      n,
      target: `${chat}/messages/${DEMO.message(n)}/reactions`,
      body: { emoji: '🎉' },
    });
    calls.push({
      kind: 'read',
      target: `${chat}/channels/${DEMO.channels.general}/read`,
      body: { messageId: DEMO.message(n) },
    });
  }
  for (let n = 0; n < 10; n++) {
    calls.push({
      kind: 'setting',
      target: `${chat}/me/notification-preferences`,
      body: { digest: 'off' },
    });
    calls.push({
      kind: 'send',
      clientId: randomUUID(),
      target: `${chat}/channels/${DEMO.channels.general}/messages`,
      get body() {
        return { body: `stop ${this.clientId}`, clientId: this.clientId };
      },
    });
  }
  for (let n = 0; n < 4; n++) {
    calls.push({
      kind: 'sign-in',
      target: '/auth/v1/token?grant_type=password',
      body: { email: DEMO.users.cara.email, password: DEMO.password },
      anonymous: true,
    });
  }
  const sent = calls.map((c) =>
    sendRaw(first.url, 'POST', c.target, c.anonymous ? null : token, c.body),
  );
  await Promise.all(sent.map((s) => s.written));
  const stopped = first.stop();
  const answers = await Promise.all(sent.map((s) => s.answer));
  assert.deepEqual(await stopped, { code: 0, signal: null });

  const unanswered = answers
    .map((a, i) => ({ ...a, kind: calls[i].kind }))
    .filter((a) => a.status !== 200);
  assert.deepEqual(unanswered, [], 'every request got its answer');

  const second = await startBackend({ port: 0, dataDir });
  try {
    const { client } = await signInDemo(second.url, 'ann');
    const { data: rows, error } = await client
      .from('message')
      .select('id, client_id, message_reaction(emoji,user_id)')
      .eq('channel_id', DEMO.channels.general);
    assert.equal(error, null);
    const byId = new Map(rows.map((r) => [r.id, r]));
    for (const c of calls.filter((call) => call.kind === 'reaction')) {
      const mine = byId
        .get(DEMO.message(c.n))
        .message_reaction.filter((r) => r.emoji === '🎉' && r.user_id === DEMO.users.ann.id);
      assert.equal(mine.length, 1, `the answered toggle on message ${c.n} is stored`);
    }
    const clientIds = new Set(rows.map((r) => r.client_id));
    for (const c of calls.filter((call) => call.kind === 'send')) {
      assert.ok(clientIds.has(c.clientId), 'the answered send is stored');
    }
    const prefs = await fetch(`${second.url}${chat}/me/notification-preferences`, {
      headers: {
        apikey: PUBLISHABLE_KEY,
        authorization: `Bearer ${(await client.auth.getSession()).data.session.access_token}`,
      },
    });
    assert.equal((await prefs.json()).preferences.digest, 'off');
  } finally {
    await second.stop();
  }
});
