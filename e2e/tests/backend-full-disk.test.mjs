// Regression test for #13: on a full disk uploads and sends answer 507 with a clear text, nothing
// already stored is harmed, and no partly written file is left behind. The backend runs in its
// own mount namespace on a small tmpfs, which the test reads through /proc/<pid>/root.

import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { mkdtemp, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, it } from 'node:test';
import { DEMO, ON_POSTGRES, startBackend } from '../lib/backend.mjs';
import { person } from '../lib/chat-messages.mjs';

const FULL = 'The server is out of storage space. Try again later.';
let dataDir;
let backend;

// On PostgreSQL the messages are not on this disk: only the files are, which the file tests cover.
const skip = ON_POSTGRES && 'the database is on the PostgreSQL server, not on this disk';

before(async () => {
  if (skip) return;
  dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-backend-full-'));
  backend = await startBackend({
    port: 0,
    seed: true,
    dataDir,
    launcher: [
      'unshare',
      '-m',
      'sh',
      '-c',
      'mount -t tmpfs -o size=6m tmpfs "$0" && exec "$@"',
      dataDir,
    ],
  });
});
after(async () => {
  await backend?.stop();
  if (dataDir) await rm(dataDir, { recursive: true, force: true });
});

async function filesLeft() {
  const root = path.join(`/proc/${backend.pid}/root`, dataDir, 'files');
  const names = [];
  for (const dir of await readdir(root)) names.push(...(await readdir(path.join(root, dir))));
  return names;
}

function pdf(bytes) {
  const data = Buffer.alloc(bytes, 0x20);
  data.write('%PDF-1.4\n');
  const f = new FormData();
  f.append('filename', 'filler.pdf');
  f.append('contentType', 'application/pdf');
  f.append('file', new Blob([data], { type: 'application/pdf' }), 'filler.pdf');
  return f;
}

it('answers 507 to uploads and sends on a full disk and keeps what it had', { skip }, async () => {
  const ann = await person(backend.url, 'ann');
  const { general } = DEMO.channels;
  const before = await ann.post(`/channels/${general}/messages`, {
    body: 'written before the disk filled',
    clientId: randomUUID(),
  });
  assert.equal(before.status, 200);

  const uploaded = [];
  let res;
  for (let i = 0; i < 20; i++) {
    res = await ann.call('POST', `/channels/${general}/attachments`, pdf(1024 * 1024));
    if (res.status !== 200) break;
    uploaded.push(res.body.attachment.id);
  }
  assert.equal(res.status, 507);
  assert.equal(res.body.error, FULL);
  assert.ok(uploaded.length > 0, 'some uploads fitted');
  assert.deepEqual(
    (await filesLeft()).filter((n) => n.endsWith('.part')),
    [],
    'no part is left',
  );

  let sent = 0;
  for (let i = 0; i < 2000; i++) {
    res = await ann.post(`/channels/${general}/messages`, {
      body: `filling ${i} ${'x'.repeat(9000)}`,
      clientId: randomUUID(),
    });
    if (res.status !== 200) break;
    sent += 1;
  }
  assert.equal(res.status, 507, `a send failed with ${res.status} after ${sent}`);
  assert.equal(res.body.error, FULL);

  // What was stored before is intact and still served.
  const { data, error } = await ann.client
    .from('message')
    .select('id, body')
    .eq('id', before.body.message.id)
    .single();
  assert.equal(error, null);
  assert.equal(data.body, 'written before the disk filled');
  const url = await ann.get(`/attachments/${uploaded[0]}/url?variant=original`);
  assert.equal(url.status, 200);
  assert.equal((await fetch(url.body.url)).status, 200);
});
