// Two backend processes serving one team on one PostgreSQL database, as behind a load balancer:
// live messages cross from one process to the other, a repeated clientId sent to both at once is
// stored once, a scheduled message goes out once, wrong passwords meet one limit, and a process
// killed outright loses nothing the other acknowledged. Runs when BANTERLY_TEST_POSTGRES names a
// server (scripts/with-postgres).

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { DEMO, PUBLISHABLE_KEY, startBackend } from '../lib/backend.mjs';
import { listen, person } from '../lib/chat-messages.mjs';

const server = process.env.BANTERLY_TEST_POSTGRES;
const { general } = DEMO.channels;

/** `url` with its database name replaced. */
function withDatabase(url, name) {
  const u = new URL(url);
  u.pathname = `/${name}`;
  return u.toString();
}

const psql = (url, sql) =>
  execFileSync('psql', ['-X', '-q', '-t', '-A', '-v', 'ON_ERROR_STOP=1', '-d', url, '-c', sql], {
    encoding: 'utf8',
  }).trim();

describe(
  'two backend processes on one PostgreSQL',
  { skip: !server && 'BANTERLY_TEST_POSTGRES is not set (run under scripts/with-postgres)' },
  () => {
    const database = `processes_${process.pid}`;
    let url;
    let dataDir;
    let first;
    let second;
    // People signed in through each process: { ann, ben, cara } on first, on second.
    const on = { first: {}, second: {} };

    before(async () => {
      psql(server, `CREATE DATABASE ${database}`);
      url = withDatabase(server, database);
      // One data folder: both processes share its signing secret, files and outbox. Their clocks
      // run an hour ahead for the scheduler, so scheduled messages go out at once.
      dataDir = await mkdtemp(path.join(tmpdir(), 'banterly-processes-'));
      const args = ['--database', url, '--scheduler-ahead', '3600'];
      first = await startBackend({ port: 0, seed: true, dataDir, args });
      second = await startBackend({ port: 0, dataDir, args });
      for (const name of ['ann', 'ben', 'cara']) {
        on.first[name] = await person(first.url, name);
        on.second[name] = await person(second.url, name);
      }
    });

    after(async () => {
      for (const side of Object.values(on)) {
        for (const p of Object.values(side)) await p.client.removeAllChannels();
      }
      await first?.stop();
      await second?.stop();
      await rm(dataDir, { recursive: true, force: true });
      if (url) psql(server, `DROP DATABASE IF EXISTS ${database} WITH (FORCE)`);
    });

    const send = (p, body, clientId = randomUUID()) =>
      p.post(`/channels/${general}/messages`, { body, clientId });

    it('delivers live messages sent through one process to listeners of the other', async () => {
      const onSecond = await listen(on.second.ann, [`channel:${general}`]);
      const onFirst = await listen(on.first.cara, [`channel:${general}`]);
      try {
        const there = await send(on.first.cara, 'sent through the first process');
        assert.equal(there.status, 200);
        const heard = await onSecond.waitFor(
          (e) => e.event === 'message.created' && e.payload.id === there.body.message.id,
        );
        assert.equal(heard.payload.body, 'sent through the first process');

        const back = await send(on.second.ann, 'and back through the second');
        assert.equal(back.status, 200);
        await onFirst.waitFor(
          (e) => e.event === 'message.created' && e.payload.id === back.body.message.id,
        );
        // Each process delivers an event once, whichever process published it.
        await new Promise((r) => setTimeout(r, 300));
        for (const l of [onFirst, onSecond]) {
          for (const id of [there.body.message.id, back.body.message.id]) {
            const copies = l.events.filter(
              (e) => e.event === 'message.created' && e.payload.id === id,
            );
            assert.equal(copies.length, 1, `message ${id} heard ${copies.length} times`);
          }
        }
      } finally {
        await onSecond.close();
        await onFirst.close();
      }
    });

    it('sends listeners to rejoin after the relay lost its connection, then delivers again', async () => {
      const onSecond = await listen(on.second.ann, [`channel:${general}`]);
      try {
        // Ends both processes' relay connections, as a database restart would.
        psql(
          url,
          'SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name ' +
            "LIKE 'banterly relay %' AND datname = current_database()",
        );
        // The client rejoins by itself; messages sent through the other process arrive again.
        let heard = null;
        for (let i = 0; i < 50 && !heard; i++) {
          const sent = await send(on.first.cara, `after the relay came back ${i}`);
          assert.equal(sent.status, 200);
          heard = await onSecond
            .waitFor(
              (e) => e.event === 'message.created' && e.payload.id === sent.body.message.id,
              200,
            )
            .catch(() => null);
        }
        assert.ok(heard, 'a message sent through the first process reached the second again');
      } finally {
        await onSecond.close();
      }
    });

    it('checks access at delivery for events from the other process', async () => {
      const { leads } = DEMO.channels;
      const ben = await listen(on.second.ben, [`channel:${leads}`, `channel:${general}`]);
      try {
        const before = await on.first.ann.post(`/channels/${leads}/messages`, {
          body: 'before the removal',
          clientId: randomUUID(),
        });
        await ben.waitFor((e) => e.payload?.id === before.body.message.id);
        // Removed through the first process; the next event from there is checked again.
        const removed = await on.first.ann.post(
          `/channels/${leads}/members/${DEMO.users.ben.id}/remove`,
        );
        assert.equal(removed.status, 200, JSON.stringify(removed.body));
        const secret = await on.first.ann.post(`/channels/${leads}/messages`, {
          body: 'after the removal',
          clientId: randomUUID(),
        });
        assert.equal(secret.status, 200);
        // A later message Ben may read has arrived, so the one before it had its chance.
        const later = await send(on.first.cara, 'still in general');
        await ben.waitFor((e) => e.payload?.id === later.body.message.id);
        assert.ok(
          !ben.events.some((e) => e.payload?.id === secret.body.message.id),
          'a message of a channel Ben was removed from reached him',
        );
      } finally {
        await ben.close();
      }
    });

    it('serves a file stored through one process from the other', async () => {
      const bytes = `%PDF-1.4 shared ${randomUUID()}`;
      const f = new FormData();
      f.append('filename', 'shared.pdf');
      f.append('contentType', 'application/pdf');
      f.append('file', new Blob([bytes], { type: 'application/pdf' }), 'shared.pdf');
      const up = await on.second.ann.call('POST', `/channels/${general}/attachments`, f);
      assert.equal(up.status, 200, JSON.stringify(up.body));
      const { id } = up.body.attachment;
      const signed = await on.first.ann.get(`/attachments/${id}/url?variant=original`);
      assert.equal(signed.status, 200, JSON.stringify(signed.body));
      // Signed by the first process; fetched from each, as a load balancer would spread it.
      for (const backend of [first, second]) {
        const address = new URL(signed.body.url);
        const base = new URL(backend.url);
        address.host = base.host;
        const file = await fetch(address);
        assert.equal(file.status, 200);
        assert.equal(await file.text(), bytes);
      }
    });

    it('stores one message for one clientId sent to both processes at once', async () => {
      for (let round = 0; round < 5; round++) {
        const clientId = randomUUID();
        const answers = await Promise.all(
          [on.first.ann, on.second.ann, on.first.ann, on.second.ann].map((p) =>
            send(p, `repeat ${round}`, clientId),
          ),
        );
        for (const a of answers) assert.equal(a.status, 200, JSON.stringify(a.body));
        const ids = new Set(answers.map((a) => a.body.message.id));
        assert.equal(ids.size, 1, `answers named ${ids.size} messages`);
        assert.equal(
          psql(url, `SELECT count(*) FROM message WHERE client_id = '${clientId}'`),
          '1',
        );
      }
    });

    it('sends a scheduled message once while both processes run', async () => {
      const listener = await listen(on.first.ann, [`channel:${general}`]);
      try {
        const bodies = [];
        for (let i = 0; i < 6; i++) {
          const body = `scheduled once ${i} ${randomUUID()}`;
          bodies.push(body);
          // Half an hour ahead: due at once on the schedulers' clocks, an hour ahead.
          const res = await on.second.cara.post(`/channels/${general}/scheduled`, {
            body,
            sendAt: new Date(Date.now() + 1800_000).toISOString(),
          });
          assert.equal(res.status, 200, JSON.stringify(res.body));
        }
        for (const body of bodies) {
          await listener.waitFor((e) => e.event === 'message.created' && e.payload.body === body);
        }
        // Both schedulers poll every two seconds: give the slower one its turn.
        await new Promise((r) => setTimeout(r, 4500));
        for (const body of bodies) {
          assert.equal(psql(url, `SELECT count(*) FROM message WHERE body = '${body}'`), '1');
          const heard = listener.events.filter(
            (e) => e.event === 'message.created' && e.payload.body === body,
          );
          assert.equal(heard.length, 1, `"${body}" was announced ${heard.length} times`);
        }
        const left = await on.first.cara.get(`/channels/${general}/scheduled`);
        assert.deepEqual(
          left.body.scheduled.filter((s) => bodies.includes(s.body)),
          [],
        );
      } finally {
        await listener.close();
      }
    });

    it('counts wrong passwords sent to either process against one limit', async () => {
      const guess = (backend) =>
        fetch(`${backend.url}/auth/v1/token?grant_type=password`, {
          method: 'POST',
          headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
          body: JSON.stringify({ email: DEMO.users.finn.email, password: 'not-the-password' }),
        });
      // Ten per account, alternating between the processes: each saw only five.
      for (let i = 0; i < 10; i++) {
        assert.equal((await guess(i % 2 ? first : second)).status, 400, `guess ${i}`);
      }
      for (const backend of [first, second]) assert.equal((await guess(backend)).status, 429);
    });

    it('loses nothing the other process acknowledged when one is killed', async () => {
      const acked = [];
      const tag = randomUUID();
      let n = 0;
      // Sends through the second process until it is killed in the middle of the stream.
      const stream = (async () => {
        for (;;) {
          const clientId = `${tag}-${n++}`;
          try {
            const res = await send(on.second.cara, `before the kill ${clientId}`, clientId);
            if (res.status === 200) acked.push(res.body.message.id);
          } catch {
            return; // the process is gone
          }
        }
      })();
      while (acked.length < 20) await new Promise((r) => setTimeout(r, 10));
      process.kill(second.pid, 'SIGKILL');
      await stream;
      // The first process serves on: everything acknowledged is there, and it takes new sends.
      const after = await send(on.first.cara, 'after the kill');
      assert.equal(after.status, 200);
      const ids = [...acked, after.body.message.id].map((id) => `'${id}'`).join(',');
      assert.equal(
        psql(url, `SELECT count(*) FROM message WHERE id IN (${ids})`),
        String(acked.length + 1),
      );
    });
  },
);
