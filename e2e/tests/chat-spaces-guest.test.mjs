// A guest sees and reads only inside the hubs they were added to: in channel lists, hub lists,
// table reads, search and topic joins alike; taken out of a hub, they lose its channels even
// where they are still a member of a private channel.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, startBackend } from '../lib/backend.mjs';
import { chatFor, listen } from '../lib/chat.mjs';

let backend;
let chat;

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
  chat = chatFor(backend);
});
after(async () => {
  await chat?.close();
  await backend?.stop();
});

const id = (name) => DEMO.users[name].id;
const channelTopics = Object.fromEntries(
  Object.entries(DEMO.channels).map(([name, cid]) => [name, `channel:${cid}`]),
);

async function readable(who) {
  const { client } = await chat.session(who);
  const { data, error } = await client.from('message').select('id,channel_id').limit(1000);
  assert.equal(error, null);
  return new Set(data.map((m) => m.channel_id));
}

async function searchHits(who, query) {
  const { client } = await chat.session(who);
  const { data, error } = await client.rpc('search_messages', {
    p_space_id: DEMO.space,
    p_query: query,
    p_conversation_id: null,
    p_sender_id: null,
    p_after: null,
    p_before: null,
    p_limit: 50,
    p_cursor: null,
  });
  assert.equal(error, null);
  return new Set(data.map((h) => h.conversation_id));
}

async function joins(who) {
  const feed = await listen(chat, who, Object.values(channelTopics));
  return Object.fromEntries(
    Object.entries(channelTopics).map(([name, topic]) => [
      name,
      feed.status[topic] === 'SUBSCRIBED',
    ]),
  );
}

describe('a guest added to one hub (Ida, in Clients)', () => {
  it('lists only that hub and its channel', async () => {
    const hubs = (await chat.as('ida', 'GET', `/spaces/${DEMO.space}/hubs`)).body.hubs;
    assert.deepEqual(
      hubs.map((h) => h.id),
      [DEMO.hubs.clients],
    );
    const channels = (await chat.as('ida', 'GET', `/spaces/${DEMO.space}/channels`)).body.channels;
    assert.deepEqual(
      channels.map((c) => c.id),
      [DEMO.channels.clientRoom],
    );
  });

  it('reads rows, finds messages and joins topics of that channel only', async () => {
    assert.deepEqual([...(await readable('ida'))], [DEMO.channels.clientRoom]);
    assert.deepEqual([...(await searchHits('ida', 'budget'))], [DEMO.channels.clientRoom]);
    assert.deepEqual(await joins('ida'), {
      general: false,
      leads: false,
      studio: false,
      dm: false,
      clientRoom: true,
      dmBenEve: false,
    });
  });

  // Every other way in answers the same 404 as for something that does not exist.
  const CALLS = [
    ['GET', `/channels/${DEMO.channels.general}/members`],
    ['POST', `/channels/${DEMO.channels.general}/topic`, { topic: 'x' }],
    ['GET', `/spaces/${DEMO.space}/hubs/${DEMO.hubs.lobby}/members`],
    ['POST', `/spaces/${DEMO.space}/channels`, { hubId: DEMO.hubs.lobby, name: 'mine' }],
  ];
  for (const [method, path, body] of CALLS) {
    it(`gets 404 for ${method} ${path.replace(/[0-9a-f-]{36}/g, '…')}`, async () => {
      assert.equal((await chat.as('ida', method, path, body)).status, 404);
    });
  }
});

describe('a guest taken out of a hub (Dan, out of Design)', () => {
  it('loses its channels everywhere, even a private one they still belong to', async () => {
    // Ann (Design's creator) makes a private channel there with Dan in it.
    const made = await chat.as('ann', 'POST', `/spaces/${DEMO.space}/channels`, {
      hubId: DEMO.hubs.design,
      name: 'design-private',
      isPrivate: true,
    });
    const secret = made.body.channel.id;
    await chat.as('ann', 'POST', `/channels/${secret}/members`, { userId: id('dan') });
    const listed = async () =>
      (await chat.as('dan', 'GET', `/spaces/${DEMO.space}/channels`)).body.channels.map(
        (c) => c.id,
      );
    assert.ok((await listed()).includes(secret));
    assert.ok((await readable('dan')).has(DEMO.channels.studio));
    assert.ok((await searchHits('dan', 'moodboard')).has(DEMO.channels.studio));

    const feed = await listen(chat, 'dan', [`user:${id('dan')}`]);
    const res = await chat.as(
      'ann',
      'POST',
      `/spaces/${DEMO.space}/hubs/${DEMO.hubs.design}/members/${id('dan')}/remove`,
    );
    assert.equal(res.status, 200);
    await feed.waitFor(`user:${id('dan')}`, 'structure');

    const now = await listed();
    assert.ok(!now.includes(secret));
    assert.ok(!now.includes(DEMO.channels.studio));
    assert.ok(now.includes(DEMO.channels.clientRoom));
    assert.ok(!(await readable('dan')).has(DEMO.channels.studio));
    assert.equal((await searchHits('dan', 'moodboard')).size, 0);
    const topics = await listen(chat, 'dan', [
      `channel:${secret}`,
      channelTopics.studio,
      channelTopics.clientRoom,
    ]);
    assert.deepEqual(
      [
        topics.status[`channel:${secret}`],
        topics.status[channelTopics.studio],
        topics.status[channelTopics.clientRoom],
      ].map((s) => s === 'SUBSCRIBED'),
      [false, false, true],
    );
    assert.equal((await chat.as('dan', 'GET', `/channels/${secret}/members`)).status, 404);
  });
});
