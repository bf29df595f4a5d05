// Reads of the `message` table through supabase-js, in every form the timeline uses, and who may
// read which rows.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, signInDemo, startBackend } from '../lib/backend.mjs';

const COLUMNS =
  'id, channel_id, user_id, body, emphasis, parent_id, reply_count, last_reply_at, recent_reply_user_ids, created_at, edited_at, deleted_at, client_id, message_reaction(emoji,user_id), message_attachment(id,message_id,channel_id,filename,content_type,size,width,height,thumbnail_content_type,thumbnail_size,created_at)';

let backend;
const clients = {};

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
  for (const name of Object.keys(DEMO.users))
    clients[name] = (await signInDemo(backend.url, name)).client;
});
after(() => backend?.stop());

function channelPage(client, channelId, cursor) {
  let q = client.from('message').select(COLUMNS).eq('channel_id', channelId).is('parent_id', null);
  if (cursor)
    q = q.or(
      `created_at.lt."${cursor.created_at}",and(created_at.eq."${cursor.created_at}",id.lt.${cursor.id})`,
    );
  return q.order('created_at', { ascending: false }).order('id', { ascending: false }).limit(50);
}

function repliesPage(client, rootId, cursor) {
  let q = client.from('message').select(COLUMNS).eq('parent_id', rootId);
  if (cursor)
    q = q.or(
      `created_at.gt."${cursor.created_at}",and(created_at.eq."${cursor.created_at}",id.gt.${cursor.id})`,
    );
  return q.order('created_at', { ascending: true }).order('id', { ascending: true }).limit(100);
}

describe('channel pages', () => {
  it('reads 50 top-level messages newest first, then the rest with the keyset cursor', async () => {
    const first = await channelPage(clients.ann, DEMO.channels.general);
    assert.equal(first.error, null);
    assert.equal(first.data.length, 50);
    assert.ok(
      first.data.every((m) => m.parent_id === null && m.channel_id === DEMO.channels.general),
    );
    assert.equal(first.data[0].id, DEMO.message(60));
    const second = await channelPage(clients.ann, DEMO.channels.general, first.data.at(-1));
    assert.equal(second.error, null);
    assert.equal(second.data.length, 10);

    const all = [...first.data, ...second.data];
    assert.equal(new Set(all.map((m) => m.id)).size, 60, 'no message twice, none missing');
    const keys = all.map((m) => `${m.created_at} ${m.id}`);
    assert.deepEqual(keys, [...keys].sort().reverse(), 'newest first, ties broken by id');
  });

  it('breaks ties of equal times by id across the page boundary', async () => {
    // Messages 50 and 51 share a time; a cursor on 51 must still return 50.
    const tie = (
      await clients.ann.from('message').select(COLUMNS).eq('id', DEMO.message(51)).maybeSingle()
    ).data;
    const next = await channelPage(clients.ann, DEMO.channels.general, tie);
    assert.equal(next.data[0].id, DEMO.message(50));
  });

  it('returns nested reactions, attachments and the thread counters', async () => {
    const { data } = await channelPage(clients.ann, DEMO.channels.general);
    const reacted = data.find((m) => m.id === DEMO.message(60));
    assert.deepEqual(reacted.message_reaction, [
      { emoji: '👍', user_id: DEMO.users.ben.id },
      { emoji: '👍', user_id: DEMO.users.cara.id },
      { emoji: '🎉', user_id: DEMO.users.cara.id },
    ]);
    const withFile = data.find((m) => m.id === DEMO.message(30));
    assert.equal(withFile.message_attachment.length, 1);
    assert.equal(withFile.message_attachment[0].filename, 'budget-2026.pdf');
    assert.equal(withFile.message_attachment[0].width, null);
    const second = await channelPage(clients.ann, DEMO.channels.general, data.at(-1));
    const root = second.data.find((m) => m.id === DEMO.message(5));
    assert.equal(root.reply_count, 3);
    assert.deepEqual(root.recent_reply_user_ids, [DEMO.users.cara.id, DEMO.users.ben.id]);
    assert.equal(root.last_reply_at, '2026-03-02T10:43:00.000Z');
    assert.equal(data.find((m) => m.id === DEMO.message(40)).emphasis, 'highlight');
  });

  it('reads replies oldest first and one message by id', async () => {
    const { data, error } = await repliesPage(clients.ann, DEMO.message(5));
    assert.equal(error, null);
    assert.deepEqual(
      data.map((m) => m.id),
      [101, 102, 103].map(DEMO.message),
    );
    const after = await repliesPage(clients.ann, DEMO.message(5), data[0]);
    assert.deepEqual(
      after.data.map((m) => m.id),
      [102, 103].map(DEMO.message),
    );

    const one = await clients.ann
      .from('message')
      .select(COLUMNS)
      .eq('id', DEMO.message(7))
      .maybeSingle();
    assert.equal(one.data.body, 'Update number 7 from the studio floor');
    const none = await clients.ann
      .from('message')
      .select(COLUMNS)
      .eq('id', 'no-such-id')
      .maybeSingle();
    assert.equal(none.error, null);
    assert.equal(none.data, null);
    const single = await clients.ann
      .from('message')
      .select('id')
      .eq('id', DEMO.message(7))
      .single();
    assert.equal(single.data.id, DEMO.message(7));
  });
});

// Who reads which channel: members of private channels and conversations, non-guest members for
// public channels of public hubs, hub members (guests included) for hubs they were added to.
const READERS = {
  general: ['ann', 'ben', 'cara', 'eve', 'gia', 'hal'],
  leads: ['ann', 'ben'],
  studio: ['ann', 'cara', 'dan'],
  dm: ['ann', 'cara'],
  clientRoom: ['ann', 'ben', 'cara', 'eve', 'dan', 'gia', 'hal', 'ida'],
  dmBenEve: ['ben', 'eve'],
};

describe('who may read', () => {
  for (const [channel, readers] of Object.entries(READERS)) {
    for (const user of Object.keys(DEMO.users)) {
      const allowed = readers.includes(user);
      it(`${user} ${allowed ? 'reads' : 'does not read'} ${channel}`, async () => {
        const { data, error } = await clients[user]
          .from('message')
          .select('id, channel_id')
          .eq('channel_id', DEMO.channels[channel]);
        assert.equal(error, null);
        assert.equal(data.length > 0, allowed);
        const direct = await clients[user]
          .from('message')
          .select('id')
          .or(`channel_id.eq.${DEMO.channels[channel]},id.eq.x`)
          .limit(1000);
        assert.equal(direct.data.length > 0, allowed, 'an or() filter widens nothing');
      });
    }
  }

  it('never returns a row of an unreadable channel, whatever the filter', async () => {
    const { data } = await clients.dan.from('message').select('channel_id').limit(1000);
    const seen = new Set(data.map((m) => m.channel_id));
    assert.deepEqual([...seen].sort(), [DEMO.channels.studio, DEMO.channels.clientRoom].sort());
  });
});
