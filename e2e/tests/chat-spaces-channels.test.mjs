// The chat service's channel and account calls over HTTP: the channel list, new channels and
// conversations, order, topic, settings, leaving, people (with the removal rule by role and
// creator), moving, notification preferences, pictures and account deletion.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, startBackend } from '../lib/backend.mjs';
import { buildSpace, chatFor, listen } from '../lib/chat.mjs';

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
const JPEG = Buffer.from('ffd8ffe000104a46494600010100000100010000ffd9', 'hex');
const jpegUrl = `data:image/jpeg;base64,${JPEG.toString('base64')}`;

describe('GET /spaces/{spaceId}/channels', () => {
  it('gives each channel with the caller’s own fields, and conversations the other person', async () => {
    const { body } = await chat.as('cara', 'GET', `/spaces/${DEMO.space}/channels`);
    const general = body.channels.find((c) => c.id === DEMO.channels.general);
    for (const key of [
      'id',
      'name',
      'kind',
      'hub_id',
      'topic',
      'is_member',
      'hidden',
      'notify_level',
      'unread_count',
      'mention_count',
      'last_message_at',
      'sort_position',
      'created_by',
    ]) {
      assert.ok(key in general, key);
    }
    assert.equal(general.is_member, true);
    assert.equal(general.notify_level, 'all');
    const dm = body.channels.find((c) => c.id === DEMO.channels.dm);
    assert.equal(dm.kind, 'dm');
    assert.equal(dm.dm_user_id, id('ann'));
    assert.equal(dm.dm_user_name, 'Ann Lee');
    assert.equal(dm.dm_user_email, 'ann@example.com');
    assert.equal(dm.dm_user_avatar_url, null);
  });

  // Who lists which seeded channel.
  const CASES = [
    ['cara', 'general', true],
    ['cara', 'leads', false],
    ['ben', 'leads', true],
    ['ben', 'studio', false],
    ['cara', 'studio', true],
    ['eve', 'dm', false],
    ['eve', 'dmBenEve', true],
    ['eve', 'clientRoom', true],
  ];
  for (const [who, channel, listed] of CASES) {
    it(`${who} ${listed ? 'sees' : 'does not see'} #${channel}`, async () => {
      const { body } = await chat.as(who, 'GET', `/spaces/${DEMO.space}/channels`);
      assert.equal(
        body.channels.some((c) => c.id === DEMO.channels[channel]),
        listed,
      );
    });
  }
});

describe('POST /spaces/{spaceId}/channels', () => {
  it('makes a channel in a hub, answers it, and the space hears of it', async () => {
    const { space, hubId } = await buildSpace(chat, backend, { owner: 'ann', member: 'cara' });
    const feed = await listen(chat, 'ann', [`space:${space.id}`]);
    const res = await chat.as('cara', 'POST', `/spaces/${space.id}/channels`, {
      hubId,
      name: 'q3-budget',
      topic: '  Numbers ',
      isPrivate: true,
    });
    assert.equal(res.status, 200);
    assert.equal(res.body.channel.name, 'q3-budget');
    assert.equal(res.body.channel.kind, 'private');
    assert.equal(res.body.channel.topic, 'Numbers');
    assert.equal(res.body.channel.is_member, true);
    await feed.waitFor(`space:${space.id}`, 'structure');
    const annList = (await chat.as('ann', 'GET', `/spaces/${space.id}/channels`)).body.channels;
    assert.ok(!annList.some((c) => c.id === res.body.channel.id));
  });

  const REFUSALS = [
    [{ name: 'general' }, 409, "There's already a channel called #general in this space."],
    [{ name: '-x' }, 400, 'Channel names start with a letter or a number.'],
    [{ name: 'Big Name' }, 400],
    [{ name: 'x'.repeat(81) }, 400, 'Channel names can be up to 80 characters.'],
    [{ name: 'ok', topic: 'x'.repeat(251) }, 400],
    [
      { name: 'ok', hubId: '00000000-0000-4000-8000-00000000ffff' },
      404,
      "This hub isn't available.",
    ],
  ];
  for (const [fields, status, text] of REFUSALS) {
    it(`refuses ${JSON.stringify(fields).slice(0, 40)} with ${status}`, async () => {
      const res = await chat.as('cara', 'POST', `/spaces/${DEMO.space}/channels`, {
        hubId: DEMO.hubs.lobby,
        isPrivate: false,
        ...fields,
      });
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (text) assert.equal(res.body.error, text);
    });
  }

  it('lets a guest make channels only in hubs they see', async () => {
    const lobby = await chat.as('dan', 'POST', `/spaces/${DEMO.space}/channels`, {
      hubId: DEMO.hubs.lobby,
      name: 'guest-made',
    });
    assert.equal(lobby.status, 404);
  });
});

describe('direct conversations', () => {
  it('opens one, and the same one again, unhiding it', async () => {
    const { space } = await buildSpace(chat, backend, { owner: 'ann', member: 'cara' });
    const feed = await listen(chat, 'cara', [`user:${id('cara')}`]);
    const first = await chat.as('ann', 'POST', `/spaces/${space.id}/dms`, { userId: id('cara') });
    assert.equal(first.status, 200);
    assert.equal(first.body.channel.dm_user_id, id('cara'));
    await feed.waitFor(`user:${id('cara')}`, 'structure');
    await chat.as('ann', 'POST', `/channels/${first.body.channel.id}/settings`, { hidden: true });
    const again = await chat.as('ann', 'POST', `/spaces/${space.id}/dms`, { userId: id('cara') });
    assert.equal(again.body.channel.id, first.body.channel.id);
    assert.equal(again.body.channel.hidden, false);
    const theirs = await chat.as('cara', 'POST', `/spaces/${space.id}/dms`, { userId: id('ann') });
    assert.equal(theirs.body.channel.id, first.body.channel.id);
  });

  const REFUSALS = [
    ['ann', 'ann', 400, 'Choose someone other than yourself.'],
    ['ann', 'finn', 404, "That person isn't in this space."],
    ['finn', 'ann', 404],
  ];
  for (const [who, other, status, text] of REFUSALS) {
    it(`${who} with ${other}: ${status}`, async () => {
      const res = await chat.as(who, 'POST', `/spaces/${DEMO.space}/dms`, { userId: id(other) });
      assert.equal(res.status, status);
      if (text) assert.equal(res.body.error, text);
    });
  }
});

describe('channel order, topic, settings and leaving', () => {
  it('keeps each person’s own order of a hub’s channels', async () => {
    const { space, hubId, channelId } = await buildSpace(chat, backend, {
      owner: 'ann',
      member: 'cara',
    });
    const b = await chat.as('ann', 'POST', `/spaces/${space.id}/channels`, { hubId, name: 'b' });
    const ids = [b.body.channel.id, channelId];
    assert.equal(
      (await chat.as('cara', 'POST', `/spaces/${space.id}/channel-order`, { channelIds: ids }))
        .status,
      200,
    );
    const mine = (await chat.as('cara', 'GET', `/spaces/${space.id}/channels`)).body.channels;
    assert.deepEqual(
      ids.map((i) => mine.find((c) => c.id === i).sort_position),
      [0, 1],
    );
    const theirs = (await chat.as('ann', 'GET', `/spaces/${space.id}/channels`)).body.channels;
    assert.ok(theirs.every((c) => c.sort_position === null));
    const mixed = await chat.as('cara', 'POST', `/spaces/${DEMO.space}/channel-order`, {
      channelIds: [DEMO.channels.general, DEMO.channels.studio],
    });
    assert.equal(mixed.status, 400);
  });

  it('sets a topic (trimmed; blank clears it) and tells the space', async () => {
    const feed = await listen(chat, 'ben', [`space:${DEMO.space}`]);
    const res = await chat.as('eve', 'POST', `/channels/${DEMO.channels.clientRoom}/topic`, {
      topic: '  Talk to clients ',
    });
    assert.deepEqual(res.body, { topic: 'Talk to clients' });
    await feed.waitFor(`space:${DEMO.space}`, 'structure');
    assert.deepEqual(
      (await chat.as('eve', 'POST', `/channels/${DEMO.channels.clientRoom}/topic`, { topic: ' ' }))
        .body,
      { topic: null },
    );
    const dm = await chat.as('ann', 'POST', `/channels/${DEMO.channels.dm}/topic`, { topic: 'x' });
    assert.equal(dm.status, 400);
    assert.equal(dm.body.error, "Direct conversations don't have a topic.");
    assert.equal(
      (await chat.as('cara', 'POST', `/channels/${DEMO.channels.leads}/topic`, { topic: 'x' }))
        .status,
      404,
    );
  });

  const SETTINGS = [
    ['cara', 'general', { notifyLevel: 'mentions' }, 200],
    ['cara', 'general', { hidden: true }, 200],
    ['cara', 'general', { notifyLevel: 'loud' }, 400, 'Choose all, mentions or none.'],
    [
      'cara',
      'general',
      { notifyLevel: 'none', hidden: true },
      400,
      'Send either notifyLevel or hidden.',
    ],
    ['cara', 'general', {}, 400],
    [
      'eve',
      'clientRoom',
      { hidden: true },
      403,
      'Only people in this channel can change its settings.',
    ],
    ['cara', 'leads', { hidden: true }, 404],
  ];
  for (const [who, channel, body, status, text] of SETTINGS) {
    it(`${who} sets ${JSON.stringify(body)} on #${channel}: ${status}`, async () => {
      const res = await chat.as(who, 'POST', `/channels/${DEMO.channels[channel]}/settings`, body);
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (text) assert.equal(res.body.error, text);
      if (status !== 200) return;
      const list = (await chat.as(who, 'GET', `/spaces/${DEMO.space}/channels`)).body.channels;
      const c = list.find((x) => x.id === DEMO.channels[channel]);
      if (body.notifyLevel) assert.equal(c.notify_level, body.notifyLevel);
      if (body.hidden !== undefined) assert.equal(c.hidden, body.hidden);
    });
  }

  it('leaves a private channel (other windows drop it) but never a conversation', async () => {
    const feed = await listen(chat, 'ben', [`user:${id('ben')}`]);
    assert.equal(
      (await chat.as('ben', 'POST', `/channels/${DEMO.channels.leads}/leave`)).status,
      200,
    );
    const event = await feed.waitFor(`user:${id('ben')}`, 'membership.removed');
    assert.deepEqual(event.payload, {
      scope: 'channel',
      space_id: DEMO.space,
      channel_id: DEMO.channels.leads,
    });
    assert.equal(
      (await chat.as('ben', 'GET', `/channels/${DEMO.channels.leads}/members`)).status,
      404,
    );
    const dm = await chat.as('ann', 'POST', `/channels/${DEMO.channels.dm}/leave`);
    assert.equal(dm.status, 400);
    const notIn = await chat.as('eve', 'POST', `/channels/${DEMO.channels.clientRoom}/leave`);
    assert.equal(notIn.status, 409);
  });
});

describe('channel people', () => {
  /** A space where `creator` (a member) makes a private channel that everyone joins. */
  async function privateChannel() {
    const roles = { owner: 'ann', owner2: 'gia', admin: 'ben', member: 'cara', guest: 'dan' };
    const { space, hubId } = await buildSpace(chat, backend, roles);
    await chat.as('eve', 'POST', '/spaces/join', { inviteCode: space.invite_code });
    const made = await chat.as('eve', 'POST', `/spaces/${space.id}/channels`, {
      hubId,
      name: 'room',
      isPrivate: true,
    });
    const channelId = made.body.channel.id;
    for (const who of ['ann', 'gia', 'ben', 'cara', 'dan']) {
      const r = await chat.as('eve', 'POST', `/channels/${channelId}/members`, { userId: id(who) });
      assert.equal(r.status, 200, JSON.stringify(r.body));
    }
    return { space, channelId };
  }

  // The removal rule: private channels only, by a member of it, never oneself; owners only by
  // owners; others by managers or by the member who made the channel; guests never.
  const REMOVAL = [
    ['ann', 'owner', 'gia', 200],
    ['ann', 'owner', 'cara', 200],
    ['ben', 'admin', 'cara', 200],
    ['ben', 'admin', 'gia', 403],
    ['eve', 'creator', 'cara', 200],
    ['eve', 'creator', 'ann', 403],
    ['cara', 'member', 'ben', 403],
    ['dan', 'guest', 'cara', 403],
    ['ann', 'owner', 'ann', 400],
    ['ann', 'owner', 'hal', 404],
  ];
  for (const [actor, label, target, status] of REMOVAL) {
    it(`${label} removes ${target}: ${status}`, async () => {
      const { space, channelId } = await privateChannel();
      const feed = status === 200 ? await listen(chat, target, [`user:${id(target)}`]) : null;
      const res = await chat.as(
        actor,
        'POST',
        `/channels/${channelId}/members/${id(target)}/remove`,
      );
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (status !== 200) return assert.equal(typeof res.body.error, 'string');
      const event = await feed.waitFor(`user:${id(target)}`, 'membership.removed');
      assert.deepEqual(event.payload, {
        scope: 'channel',
        space_id: space.id,
        channel_id: channelId,
      });
    });
  }

  it('refuses removals from public channels', async () => {
    const res = await chat.as(
      'ann',
      'POST',
      `/channels/${DEMO.channels.general}/members/${id('cara')}/remove`,
    );
    assert.equal(res.status, 400);
    assert.equal(res.body.error, 'People can only be removed from private channels.');
  });

  const ADD = [
    ['ann', 'leads', 'cara', 200],
    ['cara', 'general', 'eve', 409],
    ['eve', 'clientRoom', 'eve', 200], // joining a public channel oneself
    ['cara', 'studio', 'ben', 409, "Add them to this channel's hub first."],
    ['ann', 'dm', 'ben', 400],
    ['eve', 'general', 'finn', 404],
  ];
  for (const [who, channel, target, status, text] of ADD) {
    it(`${who} adds ${target} to #${channel}: ${status}`, async () => {
      const res = await chat.as(who, 'POST', `/channels/${DEMO.channels[channel]}/members`, {
        userId: id(target),
      });
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (text) assert.equal(res.body.error, text);
      if (status !== 200) return;
      const members = (await chat.as(who, 'GET', `/channels/${DEMO.channels[channel]}/members`))
        .body.members;
      assert.ok(members.some((m) => m.user.id === id(target)));
    });
  }
});

describe('moving a channel', () => {
  it('moves it to a hub the mover sees; its readers change with the hub', async () => {
    const { space, hubId } = await buildSpace(chat, backend, { owner: 'ann', member: 'cara' });
    const hub = await chat.as('ann', 'POST', `/spaces/${space.id}/hubs`, {
      name: 'Inner',
      visibility: 'private',
    });
    const made = await chat.as('ann', 'POST', `/spaces/${space.id}/channels`, {
      hubId,
      name: 'plans',
    });
    const feed = await listen(chat, 'cara', [`user:${id('cara')}`]);
    const res = await chat.as('ann', 'POST', `/channels/${made.body.channel.id}/move`, {
      hubId: hub.body.hub.id,
    });
    assert.equal(res.status, 200);
    await feed.waitFor(`user:${id('cara')}`, 'structure');
    const list = (await chat.as('cara', 'GET', `/spaces/${space.id}/channels`)).body.channels;
    assert.ok(!list.some((c) => c.id === made.body.channel.id));
    const back = await chat.as('cara', 'POST', `/channels/${made.body.channel.id}/move`, { hubId });
    assert.equal(back.status, 404);
  });

  const REFUSALS = [
    ['ann', 'dm', 'lobby', 400],
    ['cara', 'clientRoom', 'lobby', 403],
    ['cara', 'general', 'clients', 200],
    ['ben', 'clientRoom', 'design', 404],
  ];
  for (const [who, channel, hub, status] of REFUSALS) {
    it(`${who} moves #${channel} to ${hub}: ${status}`, async () => {
      const res = await chat.as(who, 'POST', `/channels/${DEMO.channels[channel]}/move`, {
        hubId: DEMO.hubs[hub],
      });
      assert.equal(res.status, status, JSON.stringify(res.body));
    });
  }
});

describe('account', () => {
  it('reads and writes notification preferences one key at a time', async () => {
    const first = await chat.as('eve', 'GET', '/me/notification-preferences');
    assert.deepEqual(first.body, {
      preferences: { email_dms: true, email_mentions: true, digest: 'daily' },
    });
    assert.equal(
      (await chat.as('eve', 'POST', '/me/notification-preferences', { digest: 'off' })).status,
      200,
    );
    assert.equal(
      (await chat.as('eve', 'POST', '/me/notification-preferences', { email_dms: false })).status,
      200,
    );
    const now = await chat.as('eve', 'GET', '/me/notification-preferences');
    assert.deepEqual(now.body.preferences, {
      email_dms: false,
      email_mentions: true,
      digest: 'off',
    });
    for (const bad of [
      {},
      { digest: 'weekly' },
      { email_dms: 'no' },
      { email_dms: true, digest: 'off' },
    ]) {
      assert.equal((await chat.as('eve', 'POST', '/me/notification-preferences', bad)).status, 400);
    }
  });

  it('stores a profile picture that others see, and refuses other types', async () => {
    const feed = await listen(chat, 'ann', [`space:${DEMO.space}`]);
    assert.equal(
      (await chat.as('hal', 'POST', '/profile/avatar', { dataUrl: jpegUrl })).status,
      200,
    );
    await feed.waitFor(`space:${DEMO.space}`, 'structure');
    const members = (await chat.as('ann', 'GET', `/spaces/${DEMO.space}/members`)).body.members;
    const url = members.find((m) => m.user.id === id('hal')).user.avatar_url;
    assert.equal((await fetch(url)).headers.get('content-type'), 'image/jpeg');
    const png = await chat.as('hal', 'POST', '/profile/avatar', {
      dataUrl: 'data:image/png;base64,AA==',
    });
    assert.equal(png.status, 400);
  });

  it('deletes an account: memberships go, messages stay from "Deleted user", the session ends', async () => {
    const { session } = await chat.session('cara');
    const only = await chat.as('ann', 'POST', '/spaces', { name: 'Solo' });
    const refused = await chat.as('ann', 'POST', '/account/delete');
    assert.equal(refused.status, 409);
    await chat.as('ann', 'POST', `/spaces/${only.body.space.id}/delete`);

    const feed = await listen(chat, 'ann', [`space:${DEMO.space}`]);
    assert.equal((await chat.as('cara', 'POST', '/account/delete')).status, 200);
    await feed.waitFor(`space:${DEMO.space}`, 'structure');
    const members = (await chat.as('ann', 'GET', `/spaces/${DEMO.space}/members`)).body.members;
    assert.ok(!members.some((m) => m.user.id === id('cara')));
    const profiles = await chat.as('ann', 'POST', `/spaces/${DEMO.space}/profiles`, {
      userIds: [id('cara')],
    });
    assert.deepEqual(profiles.body.profiles, [
      { id: id('cara'), full_name: 'Deleted user', email: null, avatar_url: null },
    ]);
    const { client } = await chat.session('ann');
    const rows = await client
      .from('message')
      .select('id,user_id')
      .eq('user_id', id('cara'))
      .limit(1);
    assert.equal(rows.data.length, 1);
    const after = await chat.call('GET', '/spaces', undefined, session.access_token);
    assert.ok([401, 403].includes(after.status));
  });
});
