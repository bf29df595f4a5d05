// Realtime through supabase-js's own client over `ws`: private joins, broadcasts from the server,
// refusals, access-token updates and expiry.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, PUBLISHABLE_KEY, signInDemo, startBackend } from '../lib/backend.mjs';

let backend;
const open = [];

before(async () => {
  backend = await startBackend({ port: 0, seed: true, args: ['--test-hooks'] });
});
after(async () => {
  for (const client of open) await client.removeAllChannels();
  await backend?.stop();
});

async function signedIn(name, url = backend.url) {
  const { client, session } = await signInDemo(url, name);
  open.push(client);
  await client.realtime.setAuth(session.access_token);
  return { client, session };
}

/** Joins a private topic; resolves with the first status report and the error, if any. */
function join(client, topic, onEvent = () => {}) {
  const channel = client.channel(topic, { config: { private: true } });
  channel.on('broadcast', { event: '*' }, (msg) => onEvent(msg));
  return new Promise((resolve) => {
    channel.subscribe((status, err) => {
      if (status !== 'CLOSED') resolve({ channel, status, err });
    });
  });
}

function publish(topic, event, payload, url = backend.url) {
  return fetch(`${url}/_test/publish`, {
    method: 'POST',
    headers: { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' },
    body: JSON.stringify({ topic, event, payload }),
  });
}

async function until(condition) {
  while (!condition()) await new Promise((r) => setTimeout(r, 20));
}

function nextEvent() {
  let resolve;
  const promise = new Promise((r) => (resolve = r));
  return { promise, handler: (msg) => resolve(msg) };
}

describe('joining and receiving', () => {
  it('joins a readable channel topic and receives broadcasts with their payload', async () => {
    const { client } = await signedIn('cara');
    const got = nextEvent();
    const { status } = await join(client, `channel:${DEMO.channels.general}`, got.handler);
    assert.equal(status, 'SUBSCRIBED');
    const payload = { id: 'm1', parent_id: null, client_id: 'c1', body: 'héllo 👋' };
    assert.equal(
      (await publish(`channel:${DEMO.channels.general}`, 'message.created', payload)).status,
      200,
    );
    const msg = await got.promise;
    assert.equal(msg.event, 'message.created');
    assert.deepEqual(msg.payload, payload);
  });

  // Topic joins follow the same rules as table reads.
  const CASES = [
    ['ann', `channel:${DEMO.channels.leads}`, true],
    ['cara', `channel:${DEMO.channels.leads}`, false],
    ['dan', `channel:${DEMO.channels.studio}`, true],
    ['dan', `channel:${DEMO.channels.general}`, false],
    ['eve', `channel:${DEMO.channels.dm}`, false],
    ['cara', `channel:${DEMO.channels.dm}`, true],
    ['eve', `space:${DEMO.space}`, true],
    ['finn', `space:${DEMO.space}`, false],
    ['ben', `user:${DEMO.users.ben.id}`, true],
    ['ben', `user:${DEMO.users.ann.id}`, false],
    ['ann', 'channel:no-such-channel', false],
    ['ann', 'anything', false],
  ];
  for (const [user, topic, allowed] of CASES) {
    it(`${user} ${allowed ? 'joins' : 'is refused'} ${topic}`, async () => {
      const { client } = await signedIn(user);
      const { status, err } = await join(client, topic);
      if (allowed) {
        assert.equal(status, 'SUBSCRIBED');
      } else {
        assert.equal(status, 'CHANNEL_ERROR');
        assert.match(err.message, /Unauthorized/);
      }
    });
  }

  it('delivers nothing from topics a connection did not join', async () => {
    const { client } = await signedIn('ann');
    const events = [];
    const marker = nextEvent();
    await join(client, `user:${DEMO.users.ann.id}`, (m) => {
      events.push(m.event);
      if (m.event === 'structure') marker.handler(m);
    });
    await publish(`user:${DEMO.users.ben.id}`, 'notification', {
      channel_id: 'x',
      kind: 'mention',
    });
    // The connection's broadcasts arrive in order, so anything leaked from Ben's topic would
    // come before this one.
    await publish(`user:${DEMO.users.ann.id}`, 'structure', {});
    await marker.promise;
    assert.deepEqual(events, ['structure']);
  });

  it('refuses a join without a signed-in user', async () => {
    const { client } = await signedIn('ann');
    await client.realtime.setAuth(PUBLISHABLE_KEY);
    const { status, err } = await join(client, `space:${DEMO.space}`);
    assert.equal(status, 'CHANNEL_ERROR');
    assert.match(err.message, /Unauthorized/);
  });
});

describe('losing access', () => {
  // Rights are confirmed at the join and checked again once they may have changed: a broadcast
  // published after a removal never reaches the person removed.
  const CASES = [
    [
      'a private channel',
      'ben',
      `channel:${DEMO.channels.leads}`,
      `chat/channels/${DEMO.channels.leads}/members/${DEMO.users.ben.id}/remove`,
    ],
    [
      'the private hub of a channel',
      'cara',
      `channel:${DEMO.channels.studio}`,
      `chat/spaces/${DEMO.space}/hubs/${DEMO.hubs.design}/members/${DEMO.users.cara.id}/remove`,
    ],
  ];
  for (const [from, user, topic, removal] of CASES) {
    const when = `after removal from ${from}`;
    const withdraw = async ({ ann }) => {
      const res = await fetch(`${backend.url}/functions/v1/${removal}`, {
        method: 'POST',
        headers: {
          apikey: PUBLISHABLE_KEY,
          authorization: `Bearer ${ann.session.access_token}`,
          'content-type': 'application/json',
        },
        body: '{}',
      });
      assert.equal(res.status, 200, await res.text());
    };
    it(`delivers nothing ${when}`, { timeout: 15000 }, async () => {
      const ann = await signedIn('ann');
      const me = await signedIn(user);
      const events = [];
      let subscribed = false;
      let refusal;
      const channel = me.client.channel(topic, { config: { private: true } });
      channel.on('broadcast', { event: '*' }, (m) => events.push(m.payload.id));
      channel.subscribe((status, err) => {
        if (status === 'SUBSCRIBED') subscribed = true;
        // The withdrawal errors the channel; its rejoin is then refused with the reason.
        if (status === 'CHANNEL_ERROR' && /Unauthorized/.test(err?.message ?? '')) {
          refusal = err.message;
        }
      });
      await until(() => subscribed);
      await publish(topic, 'message.created', { id: 'before' });
      await until(() => events.includes('before'));
      await withdraw({ ann });
      await publish(topic, 'message.created', { id: 'after' });
      await until(() => refusal);
      await new Promise((r) => setTimeout(r, 200));
      assert.deepEqual(events, ['before']);
      await me.client.removeAllChannels();
    });
  }
});

describe('access tokens', () => {
  it('keeps delivering after an access-token update', async () => {
    const { client } = await signedIn('ben');
    const events = [];
    const got = nextEvent();
    const { channel } = await join(client, `space:${DEMO.space}`, (m) => {
      events.push(m.payload);
      got.handler(m);
    });
    const { data } = await client.auth.refreshSession();
    await client.realtime.setAuth(data.session.access_token);
    await publish(`space:${DEMO.space}`, 'activity', {
      channel_id: 'c',
      user_id: 'u',
      created_at: 't',
    });
    await got.promise;
    assert.equal(channel.state, 'joined');
    assert.deepEqual(events, [{ channel_id: 'c', user_id: 'u', created_at: 't' }]);
  });

  it('ends a join whose token expires with an Unauthorized error', async () => {
    const short = await startBackend({ port: 0, seed: true, args: ['--token-lifetime', '2'] });
    try {
      const { client } = await signedIn('ann', short.url);
      const reports = [];
      const channel = client.channel(`space:${DEMO.space}`, { config: { private: true } });
      const refused = new Promise((resolve) => {
        channel.subscribe((status, err) => {
          reports.push(status);
          if (status === 'CHANNEL_ERROR' && /Unauthorized/.test(err?.message ?? ''))
            resolve(err.message);
        });
      });
      assert.match(await refused, /expired/);
      assert.equal(reports[0], 'SUBSCRIBED');
      await client.removeAllChannels();
    } finally {
      await short.stop();
    }
  });
});

// Regression test for #13: a socket joined before the sign-out loses its joins at once.
describe('signing out', () => {
  for (const scope of ['global', 'local']) {
    it(`withdraws the joins at once (scope ${scope})`, async () => {
      const { client, session } = await signedIn('cara');
      const topic = `channel:${DEMO.channels.general}`;
      const channel = client.channel(topic, { config: { private: true } });
      let onOutcome;
      const outcome = new Promise((resolve) => (onOutcome = resolve));
      channel.on('broadcast', { event: '*' }, (msg) => onOutcome(`delivered ${msg.event}`));
      await new Promise((resolve) =>
        channel.subscribe((status, err) => {
          if (status === 'SUBSCRIBED') resolve();
          // The withdrawal errors the channel; its rejoin is then refused with the reason.
          if (status === 'CHANNEL_ERROR' && /Unauthorized/.test(err?.message ?? ''))
            onOutcome(err.message);
        }),
      );
      // Signed out behind the client's back, as a stolen or forgotten socket would be.
      const out = await fetch(`${backend.url}/auth/v1/logout?scope=${scope}`, {
        method: 'POST',
        headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${session.access_token}` },
      });
      assert.equal(out.status, 204);
      await publish(topic, 'message.created', { id: 'after-sign-out' });
      assert.match(await outcome, /Unauthorized/);
      await client.removeAllChannels();
    });
  }
});
