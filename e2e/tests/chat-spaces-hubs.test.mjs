// The chat service's hub calls over HTTP: who may make, change, delete and fill a hub (owner,
// admin, member, guest and the hub's creator), and the broadcasts that follow.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, startBackend } from '../lib/backend.mjs';
import { buildSpace, chatFor, lastInvite, listen } from '../lib/chat.mjs';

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
const ROLES = { owner: 'ann', admin: 'ben', member: 'cara', guest: 'dan' };

/** A fresh space with Eve as a member who makes a hub of the given visibility. */
async function withHub(visibility) {
  const built = await buildSpace(chat, backend, ROLES);
  await chat.as('eve', 'POST', '/spaces/join', { inviteCode: built.space.invite_code });
  const made = await chat.as('eve', 'POST', `/spaces/${built.space.id}/hubs`, {
    name: ' Eve’s hub ',
    visibility,
    description: '  ',
  });
  assert.equal(made.status, 200, JSON.stringify(made.body));
  return { ...built, hub: made.body.hub };
}

describe('making hubs', () => {
  it('answers the hub; blank descriptions are stored as none; the space hears of it', async () => {
    const { space } = await buildSpace(chat, backend, ROLES);
    const feed = await listen(chat, 'ben', [`space:${space.id}`]);
    const res = await chat.as('cara', 'POST', `/spaces/${space.id}/hubs`, {
      name: '  Marketing ',
      visibility: 'private',
      description: null,
    });
    assert.equal(res.status, 200);
    assert.equal(res.body.hub.name, 'Marketing');
    assert.equal(res.body.hub.description, null);
    assert.equal(res.body.hub.created_by, id('cara'));
    await feed.waitFor(`space:${space.id}`, 'structure');
    // A private hub is listed for its creator and not for others.
    const mine = (await chat.as('cara', 'GET', `/spaces/${space.id}/hubs`)).body.hubs;
    const theirs = (await chat.as('ben', 'GET', `/spaces/${space.id}/hubs`)).body.hubs;
    assert.ok(mine.some((h) => h.id === res.body.hub.id));
    assert.ok(!theirs.some((h) => h.id === res.body.hub.id));
  });

  const CASES = [
    ['ann', { name: 'A', visibility: 'public' }, 200],
    ['ben', { name: 'A', visibility: 'public' }, 200],
    ['cara', { name: 'A', visibility: 'private' }, 200],
    ['dan', { name: 'A', visibility: 'public' }, 403, "Guests can't make hubs."],
    ['finn', { name: 'A', visibility: 'public' }, 404],
    ['ann', { name: '  ', visibility: 'public' }, 400],
    ['ann', { name: 'A', visibility: 'secret' }, 400, 'Choose public or private.'],
    ['ann', { name: 'A', visibility: 'public', description: 'x'.repeat(501) }, 400],
  ];
  for (const [who, body, status, text] of CASES) {
    it(`${who} makes ${JSON.stringify(body).slice(0, 50)}: ${status}`, async () => {
      const { space } = await buildSpace(chat, backend, ROLES);
      const res = await chat.as(who, 'POST', `/spaces/${space.id}/hubs`, body);
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (text) assert.equal(res.body.error, text);
    });
  }
});

describe('changing and deleting a hub', () => {
  // Its creator and the managers manage it; others who see it are refused; those who don't see
  // it get the hub's 404.
  const MATRIX = [
    ['ann', 'owner', 200],
    ['ben', 'admin', 200],
    ['eve', 'creator', 200],
    ['cara', 'member', 403],
    ['dan', 'guest', 404],
  ];
  for (const [who, label, status] of MATRIX) {
    it(`update by ${label}: ${status}`, async () => {
      const { space, hub } = await withHub('public');
      const res = await chat.as(who, 'POST', `/spaces/${space.id}/hubs/${hub.id}/update`, {
        name: 'Renamed',
        visibility: 'public',
        description: 'What it is for',
      });
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (status === 200) assert.equal(res.body.hub.description, 'What it is for');
    });
    it(`delete by ${label}: ${status}`, async () => {
      const { space, hub } = await withHub('public');
      const res = await chat.as(who, 'POST', `/spaces/${space.id}/hubs/${hub.id}/delete`);
      assert.equal(res.status, status, JSON.stringify(res.body));
    });
  }

  it('deletes only an empty hub', async () => {
    const { space, hubId } = await buildSpace(chat, backend, ROLES);
    const res = await chat.as('ann', 'POST', `/spaces/${space.id}/hubs/${hubId}/delete`);
    assert.equal(res.status, 409);
    assert.equal(res.body.error, "Move or remove this hub's channels before deleting it.");
  });

  it('tells everyone to rejoin their topics when the visibility changes', async () => {
    const { space, hub } = await withHub('public');
    const feed = await listen(chat, 'cara', [`user:${id('cara')}`]);
    await chat.as('eve', 'POST', `/spaces/${space.id}/hubs/${hub.id}/update`, {
      name: hub.name,
      visibility: 'private',
      description: null,
    });
    await feed.waitFor(`user:${id('cara')}`, 'structure');
  });
});

describe('hub people', () => {
  // actor, hub visibility, person added, status
  const ADD = [
    ['eve', 'private', 'cara', 200],
    ['cara', 'private', 'ben', 404], // Cara does not see Eve's private hub
    ['eve', 'private', 'dan', 200],
    ['ann', 'private', 'dan', 404], // managers too see a private hub only when added
    ['ann', 'public', 'dan', 200],
    ['eve', 'public', 'dan', 200],
    ['ann', 'public', 'cara', 409],
    ['cara', 'public', 'dan', 403],
    ['dan', 'public', 'cara', 404],
    ['eve', 'private', 'finn', 404],
  ];
  for (const [actor, visibility, target, status] of ADD) {
    it(`${actor} adds ${target} to a ${visibility} hub: ${status}`, async () => {
      const { space, hub } = await withHub(visibility);
      const feed = status === 200 ? await listen(chat, target, [`user:${id(target)}`]) : null;
      const res = await chat.as(actor, 'POST', `/spaces/${space.id}/hubs/${hub.id}/members`, {
        userId: id(target),
      });
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (status !== 200) return;
      await feed.waitFor(`user:${id(target)}`, 'structure');
      const members = (await chat.as(actor, 'GET', `/spaces/${space.id}/hubs/${hub.id}/members`))
        .body.members;
      assert.ok(members.some((m) => m.user.id === id(target) && m.role));
    });
  }

  it('only those who manage the hub take others out; anyone may leave', async () => {
    const { space, hub } = await withHub('private');
    await chat.as('eve', 'POST', `/spaces/${space.id}/hubs/${hub.id}/members`, {
      userId: id('cara'),
    });
    await chat.as('eve', 'POST', `/spaces/${space.id}/hubs/${hub.id}/members`, {
      userId: id('dan'),
    });
    const path = (who) => `/spaces/${space.id}/hubs/${hub.id}/members/${id(who)}/remove`;
    assert.equal((await chat.as('cara', 'POST', path('dan'))).status, 403);
    assert.equal((await chat.as('dan', 'POST', path('dan'))).status, 200);
    assert.equal(
      (await chat.as('dan', 'GET', `/spaces/${space.id}/hubs/${hub.id}/members`)).status,
      404,
    );
    assert.equal((await chat.as('eve', 'POST', path('cara'))).status, 200);
    assert.equal((await chat.as('eve', 'POST', path('cara'))).status, 404);
  });

  it('invites a guest by e-mail: the link joins them as a guest of that hub only', async () => {
    const { space, hub } = await withHub('private');
    const res = await chat.as('eve', 'POST', `/spaces/${space.id}/hubs/${hub.id}/guests`, {
      email: ' finn@example.com ',
    });
    assert.equal(res.status, 200);
    const { token, text } = await lastInvite(backend.dataDir, 'finn@example.com');
    assert.match(text, /Eve’s hub/);
    await chat.as('finn', 'POST', '/invites/accept', { token });
    const spaces = (await chat.as('finn', 'GET', '/spaces')).body.spaces;
    assert.equal(spaces.find((e) => e.space.id === space.id).role, 'guest');
    const hubs = (await chat.as('finn', 'GET', `/spaces/${space.id}/hubs`)).body.hubs;
    assert.deepEqual(
      hubs.map((h) => h.id),
      [hub.id],
    );
  });

  const INVITES = [
    ['cara', 'public', 'x@example.com', 403],
    ['ben', 'public', 'x@example.com', 200],
    ['ann', 'public', 'nope', 400],
    ['ann', 'public', 'cara@example.com', 409],
  ];
  for (const [who, visibility, email, status] of INVITES) {
    it(`${who} invites ${email} as a guest: ${status}`, async () => {
      const { space, hub } = await withHub(visibility);
      const res = await chat.as(who, 'POST', `/spaces/${space.id}/hubs/${hub.id}/guests`, {
        email,
      });
      assert.equal(res.status, status, JSON.stringify(res.body));
    });
  }
});
