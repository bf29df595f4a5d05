// What two people see live when one of them sends, replies, edits, reacts, mentions the other
// and deletes; and what someone outside the channel does not see.

import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';
import { DEMO, startBackend } from '../lib/backend.mjs';
import { listen, person, uuid } from '../lib/chat-messages.mjs';

let backend;
const listeners = [];
const { general, leads } = DEMO.channels;

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
});
after(async () => {
  for (const l of listeners) await l.close();
  await backend?.stop();
});

async function watcher(name, channel) {
  const p = await person(backend.url, name);
  const l = await listen(p, [`channel:${channel}`, `space:${DEMO.space}`, `user:${p.id}`]);
  listeners.push(l);
  return { p, l };
}

it('shows a whole conversation to both people', async () => {
  const ann = await watcher('ann', general);
  const cara = await watcher('cara', general);
  const ev = (who, event, pred = () => true) =>
    who.l.waitFor((e) => e.event === event && pred(e.payload));

  const clientId = uuid();
  const sent = (
    await ann.p.post(`/channels/${general}/messages`, {
      body: '@Cara Diaz have a look',
      clientId,
      mentionUserIds: [cara.p.id],
    })
  ).body.message;
  for (const who of [ann, cara]) {
    const created = await ev(who, 'message.created', (m) => m.id === sent.id);
    assert.equal(created.payload.client_id, clientId);
    assert.equal(created.topic, `channel:${general}`);
    const activity = await ev(who, 'activity', (a) => a.created_at === sent.created_at);
    assert.deepEqual(activity.payload, {
      channel_id: general,
      user_id: ann.p.id,
      created_at: sent.created_at,
    });
  }
  const note = await ev(cara, 'notification', (n) => n.channel_id === general);
  assert.equal(note.payload.kind, 'mention');
  assert.equal(note.topic, `user:${cara.p.id}`);
  assert.ok(!ann.l.events.some((e) => e.event === 'notification'));

  const reply = (
    await cara.p.post(`/channels/${general}/messages`, {
      body: 'on it',
      clientId: uuid(),
      parentId: sent.id,
    })
  ).body.message;
  for (const who of [ann, cara]) {
    await ev(who, 'message.created', (m) => m.id === reply.id && m.parent_id === sent.id);
    const root = await ev(who, 'message.updated', (m) => m.id === sent.id && m.reply_count === 1);
    assert.deepEqual(root.payload.recent_reply_user_ids, [cara.p.id]);
  }

  await ann.p.post(`/messages/${sent.id}/edit`, {
    body: 'have a look, please',
    mentionUserIds: [],
  });
  for (const who of [ann, cara]) {
    const upd = await ev(who, 'message.updated', (m) => m.id === sent.id && m.edited_at);
    assert.equal(upd.payload.body, 'have a look, please');
  }

  await cara.p.post(`/messages/${sent.id}/reactions`, { emoji: '👀' });
  for (const who of [ann, cara]) {
    const r = await ev(who, 'reaction.changed', (x) => x.message_id === sent.id);
    assert.deepEqual(
      { user_id: r.payload.user_id, emoji: r.payload.emoji, added: r.payload.added },
      { user_id: cara.p.id, emoji: '👀', added: true },
    );
  }

  await ann.p.post(`/channels/${general}/messages`, { body: '!! Big news', clientId: uuid() });
  await ev(cara, 'channel.banner');

  await ann.p.post(`/messages/${sent.id}/delete`);
  for (const who of [ann, cara]) {
    const d = await ev(who, 'message.deleted', (x) => x.id === sent.id);
    assert.ok(d.payload.deleted_at);
  }
});

it('tells only the readers of a private channel about its activity', async () => {
  const ben = await watcher('ben', leads);
  const eve = await watcher('eve', general);
  const ann = await person(backend.url, 'ann');
  const sent = (
    await ann.post(`/channels/${leads}/messages`, { body: 'leads only', clientId: uuid() })
  ).body.message;
  const a = await ben.l.waitFor((e) => e.event === 'activity' && e.payload.channel_id === leads);
  assert.equal(a.topic, `user:${ben.p.id}`);
  await ben.l.waitFor((e) => e.event === 'message.created' && e.payload.id === sent.id);
  // A later message Eve may read: once its events reach her, any leak of the first would have too.
  const marker = (
    await ann.post(`/channels/${general}/messages`, { body: 'for everyone', clientId: uuid() })
  ).body.message;
  await eve.l.waitFor((e) => e.event === 'message.created' && e.payload.id === marker.id);
  assert.ok(!eve.l.events.some((e) => JSON.stringify(e.payload).includes(leads)));
});
