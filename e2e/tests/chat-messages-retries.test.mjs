// Retries and restarts: a clientId sent again (also concurrently) stores one message, and a
// server stopped with SIGTERM under load loses no acknowledged message and no scheduled one.

import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';
import { DEMO, startBackend } from '../lib/backend.mjs';
import { person, uuid } from '../lib/chat-messages.mjs';

const { general } = DEMO.channels;
const cleanup = [];
after(async () => {
  for (const f of cleanup.reverse()) await f();
});

async function rowsWith(p, column, value) {
  const { data, error } = await p.client
    .from('message')
    .select('id, body, client_id')
    .eq(column, value);
  if (error) throw error;
  return data;
}

describe('client ids', () => {
  it('answers a retried and a concurrently repeated send with the one stored message', async () => {
    const backend = await startBackend({ port: 0, seed: true });
    cleanup.push(() => backend.stop());
    const ann = await person(backend.url, 'ann');
    const ben = await person(backend.url, 'ben');

    const clientId = uuid();
    const body = { body: 'only once', clientId, mentionUserIds: [], attachmentIds: [] };
    const first = await ann.post(`/channels/${general}/messages`, body);
    const retry = await ann.post(`/channels/${general}/messages`, { ...body, body: 'changed' });
    assert.equal(retry.status, 200);
    assert.equal(retry.body.message.id, first.body.message.id);
    assert.equal(retry.body.message.body, 'only once');
    // The same client id from someone else is their own message.
    const other = await ben.post(`/channels/${general}/messages`, body);
    assert.notEqual(other.body.message.id, first.body.message.id);

    const burstId = uuid();
    const answers = await Promise.all(
      Array.from({ length: 12 }, () =>
        ann.post(`/channels/${general}/messages`, { body: 'burst', clientId: burstId }),
      ),
    );
    assert.deepEqual(new Set(answers.map((a) => a.status)), new Set([200]));
    assert.equal(new Set(answers.map((a) => a.body.message.id)).size, 1);
    assert.equal((await rowsWith(ann, 'client_id', burstId)).length, 1);
    assert.equal((await rowsWith(ann, 'client_id', clientId)).length, 2);
  });

  // Regression test for #13: a client id fetches its message only in that message's channel,
  // and only for someone who still reads it.
  it('answers a repeat only where the sender still reads the stored message', async () => {
    const backend = await startBackend({ port: 0, seed: true });
    cleanup.push(() => backend.stop());
    const ann = await person(backend.url, 'ann');
    const ben = await person(backend.url, 'ben');
    const { leads } = DEMO.channels;
    const clientId = uuid();
    const body = { body: 'for the leads only', clientId, mentionUserIds: [], attachmentIds: [] };
    const first = await ben.post(`/channels/${leads}/messages`, body);
    assert.equal(first.status, 200);
    assert.equal((await ann.post(`/channels/${leads}/members/${ben.id}/remove`)).status, 200);

    const again = await ben.post(`/channels/${leads}/messages`, body);
    assert.equal(again.status, 404);
    assert.equal(again.body.message, undefined);
    const elsewhere = await ben.post(`/channels/${general}/messages`, body);
    assert.equal(elsewhere.status, 409);
    assert.equal(elsewhere.body.message, undefined);
    assert.equal((await rowsWith(ann, 'client_id', clientId)).length, 1);
  });
});

describe('a restart under load', () => {
  it('keeps every acknowledged message and sends each scheduled one once', async () => {
    const dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-restart-'));
    cleanup.push(() => rm(dataDir, { recursive: true, force: true }));
    let backend = await startBackend({ port: 0, seed: true, dataDir });
    let ann = await person(backend.url, 'ann');

    const sendAt = new Date(Date.now() + 2500).toISOString();
    const scheduled = await ann.post(`/channels/${general}/scheduled`, {
      body: 'scheduled across a restart',
      sendAt,
    });
    assert.equal(scheduled.status, 200);

    // Senders keep posting until the server goes away; only answered posts count.
    const acknowledged = [];
    let running = true;
    const sender = async (n) => {
      for (let i = 0; running; i += 1) {
        try {
          const res = await ann.post(`/channels/${general}/messages`, {
            body: `load ${n}-${i}`,
            clientId: uuid(),
          });
          if (res.status === 200) acknowledged.push(res.body.message.id);
        } catch {
          return;
        }
      }
    };
    const senders = [0, 1, 2, 3].map(sender);
    while (acknowledged.length < 20) await new Promise((r) => setTimeout(r, 20));
    const stopped = await backend.stop();
    running = false;
    await Promise.all(senders);
    assert.equal(stopped.code, 0);

    backend = await startBackend({ port: 0, dataDir });
    cleanup.push(() => backend.stop());
    ann = await person(backend.url, 'ann');
    const { data, error } = await ann.client.from('message').select('id').in('id', acknowledged);
    assert.equal(error, null);
    assert.equal(data.length, acknowledged.length);

    let sent = [];
    for (let i = 0; i < 100 && sent.length === 0; i += 1) {
      await new Promise((r) => setTimeout(r, 100));
      sent = await rowsWith(ann, 'body', 'scheduled across a restart');
    }
    assert.equal(sent.length, 1);
    assert.deepEqual((await ann.get(`/channels/${general}/scheduled`)).body.scheduled, []);
  });
});
