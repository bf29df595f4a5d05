// The chat service's space calls over HTTP: spaces, joining, invitations, members and roles,
// with their refusals and the broadcasts other windows rely on.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, PUBLISHABLE_KEY, startBackend } from '../lib/backend.mjs';
import { buildSpace, chatFor, lastInvite, listen, settle } from '../lib/chat.mjs';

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
// A tiny JPEG: start-of-image, an APP0 segment and end-of-image.
const JPEG = Buffer.from('ffd8ffe000104a46494600010100000100010000ffd9', 'hex');
const jpegUrl = `data:image/jpeg;base64,${JPEG.toString('base64')}`;

describe('the session', () => {
  const CASES = [
    ['no token', undefined],
    ['the publishable key', PUBLISHABLE_KEY],
    ['a forged token', 'eyJhbGciOiJIUzI1NiJ9.e30.c2ln'],
  ];
  for (const [label, token] of CASES) {
    it(`answers 401 with an error text for ${label}`, async () => {
      const res = await chat.call('GET', '/spaces', undefined, token);
      assert.equal(res.status, 401);
      assert.equal(typeof res.body.error, 'string');
    });
  }
});

describe('GET /spaces', () => {
  it('lists the caller’s spaces with their role and the full Space record', async () => {
    const { body } = await chat.as('ben', 'GET', '/spaces');
    const entry = body.spaces.find((e) => e.space.id === DEMO.space);
    assert.equal(entry.role, 'admin');
    assert.equal(entry.space.name, 'Lumenfold Studio');
    assert.equal(entry.space.color, 'forest');
    assert.equal(entry.space.icon_url, null);
    assert.equal(entry.space.invite_code, DEMO.inviteCode);
    assert.match(entry.space.share_url, /[?&]join=DEM0-2026-K7M3$/);
    assert.equal(typeof entry.space.storage_bytes, 'number');
  });

  it('lists nothing for someone in no space', async () => {
    assert.deepEqual((await chat.as('finn', 'GET', '/spaces')).body, { spaces: [] });
  });
});

describe('POST /spaces', () => {
  it('makes the caller owner, with a public hub, #general and an invite code', async () => {
    const res = await chat.as('finn', 'POST', '/spaces', { name: '  Finn’s Place  ' });
    assert.equal(res.status, 200);
    const { space } = res.body;
    assert.equal(space.name, 'Finn’s Place');
    assert.match(
      space.invite_code,
      /^[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}-[0-9A-HJKMNP-TV-Z]{4}$/,
    );
    assert.ok(
      ['forest', 'ocean', 'plum', 'rust', 'teal', 'rose', 'slate', 'gold'].includes(space.color),
    );
    const list = await chat.as('finn', 'GET', '/spaces');
    assert.equal(list.body.spaces.find((e) => e.space.id === space.id).role, 'owner');
    const hubs = (await chat.as('finn', 'GET', `/spaces/${space.id}/hubs`)).body.hubs;
    assert.equal(hubs.length, 1);
    assert.equal(hubs[0].visibility, 'public');
    const channels = (await chat.as('finn', 'GET', `/spaces/${space.id}/channels`)).body.channels;
    assert.deepEqual(
      channels.map((c) => [c.name, c.kind, c.hub_id, c.is_member]),
      [['general', 'public', hubs[0].id, true]],
    );
  });

  const REFUSALS = [
    [{ name: '   ' }, 400],
    [{}, 400, 'Send name.'],
    [{ name: 5 }, 400, 'name must be text.'],
    [{ name: 'x'.repeat(81) }, 400],
  ];
  for (const [body, status, text] of REFUSALS) {
    it(`refuses ${JSON.stringify(body).slice(0, 30)} with ${status}`, async () => {
      const res = await chat.as('finn', 'POST', '/spaces', body);
      assert.equal(res.status, status);
      if (text) assert.equal(res.body.error, text);
      else assert.equal(typeof res.body.error, 'string');
    });
  }

  it('refuses a body that is not a JSON object', async () => {
    const { session } = await chat.session('finn');
    const res = await fetch(`${backend.url}/functions/v1/chat/spaces`, {
      method: 'POST',
      headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${session.access_token}` },
      body: '[1,2]',
    });
    assert.equal(res.status, 400);
    assert.deepEqual(await res.json(), { error: 'Send a JSON object.' });
  });
});

describe('POST /spaces/join', () => {
  it('joins by a code typed in any case, with or without hyphens, as a member', async () => {
    const { space } = await buildSpace(chat, backend, { owner: 'ann' });
    const typed = space.invite_code.replaceAll('-', '').toLowerCase();
    const res = await chat.as('eve', 'POST', '/spaces/join', { inviteCode: typed });
    assert.equal(res.status, 200);
    assert.equal(res.body.space.id, space.id);
    const members = (await chat.as('eve', 'GET', `/spaces/${space.id}/members`)).body.members;
    assert.equal(members.find((m) => m.user.id === id('eve')).role, 'member');
  });

  const REFUSALS = [
    ['a code no space has', '0000-0000-0000', 404],
    ['text that cannot be a code', 'not a code!', 400],
    ['nothing', undefined, 400],
  ];
  for (const [label, inviteCode, status] of REFUSALS) {
    it(`refuses ${label} with ${status}`, async () => {
      const res = await chat.as('finn', 'POST', '/spaces/join', { inviteCode });
      assert.equal(res.status, status);
      assert.equal(typeof res.body.error, 'string');
    });
  }

  it('announces the newcomer on the space topic', async () => {
    const { space } = await buildSpace(chat, backend, { owner: 'ann' });
    const feed = await listen(chat, 'ann', [`space:${space.id}`]);
    await chat.as('cara', 'POST', '/spaces/join', { inviteCode: space.invite_code });
    await feed.waitFor(`space:${space.id}`, 'structure');
  });
});

describe('e-mailed invitations', () => {
  it('sends the link to the outbox; the invited person joins in the invited role once', async () => {
    const { space } = await buildSpace(chat, backend, { owner: 'ann' });
    const sent = await chat.as('ann', 'POST', `/spaces/${space.id}/invites`, {
      email: '  Finn@Example.com ',
      role: 'admin',
    });
    assert.equal(sent.status, 200);
    const listed = (await chat.as('ann', 'GET', `/spaces/${space.id}/invites`)).body.invites;
    assert.deepEqual(
      listed.map((i) => [i.email, i.role]),
      [['finn@example.com', 'admin']],
    );
    const { token } = await lastInvite(backend.dataDir, 'finn@example.com');
    assert.ok(token);
    const accepted = await chat.as('finn', 'POST', '/invites/accept', { token });
    assert.equal(accepted.status, 200);
    assert.equal(accepted.body.space.id, space.id);
    const spaces = (await chat.as('finn', 'GET', '/spaces')).body.spaces;
    assert.equal(spaces.find((e) => e.space.id === space.id).role, 'admin');
    assert.equal((await chat.as('finn', 'POST', '/invites/accept', { token })).status, 404);
    assert.deepEqual((await chat.as('ann', 'GET', `/spaces/${space.id}/invites`)).body.invites, []);
  });

  it('stops a revoked invitation’s link', async () => {
    const { space } = await buildSpace(chat, backend, { owner: 'ann' });
    await chat.as('ann', 'POST', `/spaces/${space.id}/invites`, {
      email: 'eve@example.com',
      role: 'member',
    });
    const [invite] = (await chat.as('ann', 'GET', `/spaces/${space.id}/invites`)).body.invites;
    const { token } = await lastInvite(backend.dataDir, 'eve@example.com');
    assert.equal((await chat.as('ann', 'POST', `/invites/${invite.id}/revoke`)).status, 200);
    const again = await chat.as('ann', 'POST', `/invites/${invite.id}/revoke`);
    assert.equal(again.status, 409);
    const res = await chat.as('eve', 'POST', '/invites/accept', { token });
    assert.equal(res.status, 404);
    assert.equal(res.body.error, "This invitation doesn't work anymore. Ask for a new one.");
  });

  const REFUSALS = [
    ['cara', { email: 'x@example.com', role: 'member' }, 403, 'a member'],
    ['dan', { email: 'x@example.com', role: 'member' }, 403, 'a guest'],
    ['finn', { email: 'x@example.com', role: 'member' }, 404, 'someone outside the space'],
    ['ann', { email: 'not-an-address', role: 'member' }, 400, 'a bad address'],
    ['ann', { email: 'x@example.com', role: 'owner' }, 400, 'the owner role'],
    ['ann', { email: 'BEN@example.com', role: 'member' }, 409, 'someone already in the space'],
  ];
  for (const [who, body, status, label] of REFUSALS) {
    it(`refuses an invitation for ${label} with ${status}`, async () => {
      const res = await chat.as(who, 'POST', `/spaces/${DEMO.space}/invites`, body);
      assert.equal(res.status, status);
      assert.equal(typeof res.body.error, 'string');
    });
  }

  it('shows the seeded pending invitation to managers only', async () => {
    const seen = await chat.as('hal', 'GET', `/spaces/${DEMO.space}/invites`);
    assert.ok(seen.body.invites.some((i) => i.email === 'ivy@example.com' && i.role === 'member'));
    assert.equal((await chat.as('eve', 'GET', `/spaces/${DEMO.space}/invites`)).status, 403);
  });
});

describe('space settings by role', () => {
  let space;
  before(async () => {
    ({ space } = await buildSpace(chat, backend, {
      owner: 'ann',
      owner2: 'gia',
      admin: 'ben',
      member: 'cara',
      guest: 'dan',
    }));
  });

  const ACTIONS = {
    rename: ['rename', { name: 'Renamed' }],
    color: ['color', { color: 'plum' }],
    icon: ['icon', { dataUrl: jpegUrl }],
    rotate: ['invite-code/rotate', {}],
  };
  // Managers change the space; members and guests are refused; outsiders see no space.
  const MATRIX = [
    ['ann', 'owner', 200],
    ['ben', 'admin', 200],
    ['cara', 'member', 403],
    ['dan', 'guest', 403],
    ['finn', 'outsider', 404],
  ];
  for (const [action, [path, body]] of Object.entries(ACTIONS)) {
    for (const [who, role, status] of MATRIX) {
      it(`${action} by ${role}: ${status}`, async () => {
        const res = await chat.as(who, 'POST', `/spaces/${space.id}/${path}`, body);
        assert.equal(res.status, status, JSON.stringify(res.body));
        if (status !== 200) assert.equal(typeof res.body.error, 'string');
      });
    }
  }

  it('stores the icon as a JPEG served at a signed address, and removes it with null', async () => {
    await chat.as('ann', 'POST', `/spaces/${space.id}/icon`, { dataUrl: jpegUrl });
    let entry = (await chat.as('cara', 'GET', '/spaces')).body.spaces.find(
      (e) => e.space.id === space.id,
    );
    const res = await fetch(entry.space.icon_url);
    assert.equal(res.status, 200);
    assert.equal(res.headers.get('content-type'), 'image/jpeg');
    assert.deepEqual(Buffer.from(await res.arrayBuffer()), JPEG);
    await chat.as('ann', 'POST', `/spaces/${space.id}/icon`, { dataUrl: null });
    entry = (await chat.as('cara', 'GET', '/spaces')).body.spaces.find(
      (e) => e.space.id === space.id,
    );
    assert.equal(entry.space.icon_url, null);
  });

  const BAD_INPUT = [
    ['icon', { dataUrl: 'data:image/png;base64,iVBORw0KGgo=' }, 'Pictures must be JPEG images.'],
    [
      'icon',
      { dataUrl: `data:image/jpeg;base64,${Buffer.alloc(1100000, 1).toString('base64')}` },
      null,
    ],
    ['icon', {}, 'Send dataUrl.'],
    ['color', { color: 'pink' }, 'Choose one of the eight space colors.'],
    ['rename', { name: ' ' }, null],
  ];
  for (const [path, body, text] of BAD_INPUT) {
    it(`refuses ${path} with ${JSON.stringify(body).slice(0, 40)}`, async () => {
      const res = await chat.as('ann', 'POST', `/spaces/${space.id}/${path}`, body);
      assert.equal(res.status, 400);
      if (text) assert.equal(res.body.error, text);
    });
  }

  it('gives a new invite code: the old one stops working, and members hear of it', async () => {
    const feed = await listen(chat, 'cara', [`space:${space.id}`]);
    const before = (await chat.as('ann', 'GET', '/spaces')).body.spaces.find(
      (e) => e.space.id === space.id,
    );
    await chat.as('ben', 'POST', `/spaces/${space.id}/invite-code/rotate`);
    await feed.waitFor(`space:${space.id}`, 'structure');
    const old = await chat.as('finn', 'POST', '/spaces/join', {
      inviteCode: before.space.invite_code,
    });
    assert.equal(old.status, 404);
  });
});

describe('roles (who may move whom from which role to which)', () => {
  // actor, target, wanted role, status
  const MATRIX = [
    ['ann', 'cara', 'admin', 200],
    ['ann', 'ben', 'owner', 200],
    ['ann', 'gia', 'member', 200],
    ['ann', 'dan', 'member', 200],
    ['ben', 'cara', 'admin', 200],
    ['ben', 'hal', 'member', 200],
    ['ben', 'dan', 'admin', 200],
    ['ben', 'cara', 'owner', 403],
    ['ben', 'gia', 'member', 403],
    ['cara', 'eve', 'admin', 403],
    ['dan', 'cara', 'admin', 403],
    ['ann', 'ann', 'member', 403],
    ['ann', 'cara', 'guest', 400],
    ['ann', 'finn', 'admin', 404],
  ];
  for (const [actor, target, wanted, status] of MATRIX) {
    it(`${actor} sets ${target} to ${wanted}: ${status}`, async () => {
      const { space } = await buildSpace(chat, backend, {
        owner: 'ann',
        owner2: 'gia',
        admin: 'ben',
        member: 'cara',
        guest: 'dan',
      });
      // A second admin and a second member, so that admins can act on admins.
      for (const who of ['hal', 'eve']) {
        await chat.as(who, 'POST', '/spaces/join', { inviteCode: space.invite_code });
      }
      await chat.as('ann', 'POST', `/spaces/${space.id}/members/${id('hal')}/role`, {
        role: 'admin',
      });
      const feed = status === 200 ? await listen(chat, target, [`user:${id(target)}`]) : null;
      const res = await chat.as(actor, 'POST', `/spaces/${space.id}/members/${id(target)}/role`, {
        role: wanted,
      });
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (status !== 200) return assert.equal(typeof res.body.error, 'string');
      const members = (await chat.as('ann', 'GET', `/spaces/${space.id}/members`)).body.members;
      assert.equal(members.find((m) => m.user.id === id(target)).role, wanted);
      await feed.waitFor(`user:${id(target)}`, 'structure');
    });
  }
});

describe('removing people and leaving', () => {
  const MATRIX = [
    ['ann', 'gia', 200],
    ['ann', 'cara', 200],
    ['ben', 'cara', 200],
    ['ben', 'dan', 200],
    ['ben', 'hal', 200],
    ['ben', 'ann', 403],
    ['cara', 'eve', 403],
    ['dan', 'cara', 403],
    ['ann', 'ann', 403],
    ['ann', 'finn', 404],
  ];
  for (const [actor, target, status] of MATRIX) {
    it(`${actor} removes ${target}: ${status}`, async () => {
      const { space } = await buildSpace(chat, backend, {
        owner: 'ann',
        owner2: 'gia',
        admin: 'ben',
        member: 'cara',
        guest: 'dan',
      });
      for (const who of ['hal', 'eve']) {
        await chat.as(who, 'POST', '/spaces/join', { inviteCode: space.invite_code });
      }
      await chat.as('ann', 'POST', `/spaces/${space.id}/members/${id('hal')}/role`, {
        role: 'admin',
      });
      const feed = status === 200 ? await listen(chat, target, [`user:${id(target)}`]) : null;
      const res = await chat.as(actor, 'POST', `/spaces/${space.id}/members/${id(target)}/remove`);
      assert.equal(res.status, status, JSON.stringify(res.body));
      if (status !== 200) return assert.equal(typeof res.body.error, 'string');
      const removed = await feed.waitFor(`user:${id(target)}`, 'membership.removed');
      assert.deepEqual(removed.payload, { scope: 'space', space_id: space.id });
      assert.equal((await chat.as(target, 'GET', `/spaces/${space.id}/channels`)).status, 404);
    });
  }

  it('lets anyone but the only owner leave; the space hears of it', async () => {
    const { space } = await buildSpace(chat, backend, { owner: 'ann', member: 'cara' });
    const only = await chat.as('ann', 'POST', `/spaces/${space.id}/leave`);
    assert.equal(only.status, 409);
    assert.equal(
      only.body.error,
      "You're the only owner. Make someone else an owner, or delete the space.",
    );
    const feed = await listen(chat, 'ann', [`space:${space.id}`]);
    assert.equal((await chat.as('cara', 'POST', `/spaces/${space.id}/leave`)).status, 200);
    await feed.waitFor(`space:${space.id}`, 'structure');
    const list = (await chat.as('cara', 'GET', '/spaces')).body.spaces;
    assert.ok(!list.some((e) => e.space.id === space.id));
  });
});

describe('deleting a space', () => {
  it('is for owners only; everyone hears it on their own topic, and the space is gone', async () => {
    const { space } = await buildSpace(chat, backend, {
      owner: 'ann',
      admin: 'ben',
      member: 'cara',
    });
    for (const who of ['ben', 'cara']) {
      assert.equal((await chat.as(who, 'POST', `/spaces/${space.id}/delete`)).status, 403);
    }
    const feed = await listen(chat, 'cara', [`user:${id('cara')}`]);
    assert.equal((await chat.as('ann', 'POST', `/spaces/${space.id}/delete`)).status, 200);
    const event = await feed.waitFor(`user:${id('cara')}`, 'membership.removed');
    assert.deepEqual(event.payload, { scope: 'space', space_id: space.id });
    const gone = await chat.as('ann', 'GET', `/spaces/${space.id}/hubs`);
    assert.equal(gone.status, 404);
    assert.equal(gone.body.error, "This space doesn't exist, or you're no longer in it.");
  });
});

describe('profiles', () => {
  it('answers only for people who share a space with the caller', async () => {
    const res = await chat.as('eve', 'POST', `/spaces/${DEMO.space}/profiles`, {
      userIds: [id('cara'), id('finn'), id('ida'), '00000000-0000-4000-8000-0000000000ff'],
    });
    assert.equal(res.status, 200);
    assert.deepEqual(
      res.body.profiles.map((p) => [p.id, p.full_name]),
      [
        [id('cara'), 'Cara Diaz'],
        [id('ida'), 'Ida Client'],
      ],
    );
    assert.deepEqual(Object.keys(res.body.profiles[0]).sort(), [
      'avatar_url',
      'email',
      'full_name',
      'id',
    ]);
  });

  const REFUSALS = [
    [
      {
        userIds: Array.from(
          { length: 101 },
          (_, i) => `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
        ),
      },
      400,
      'Ask for at most 100 people at a time.',
    ],
    [{ userIds: 'x' }, 400, 'userIds must be a list of ids.'],
  ];
  for (const [body, status, text] of REFUSALS) {
    it(`refuses ${text}`, async () => {
      const res = await chat.as('eve', 'POST', `/spaces/${DEMO.space}/profiles`, body);
      assert.equal(res.status, status);
      assert.equal(res.body.error, text);
    });
  }

  it('refuses people outside the space with the space’s 404', async () => {
    const res = await chat.as('finn', 'POST', `/spaces/${DEMO.space}/profiles`, { userIds: [] });
    assert.equal(res.status, 404);
  });
});

describe('nobody hears of what they may not see', () => {
  it('sends a space’s structure events to nobody outside it', async () => {
    const { space } = await buildSpace(chat, backend, { owner: 'ann', member: 'cara' });
    const outsider = await listen(chat, 'finn', [`space:${space.id}`, `user:${id('finn')}`]);
    assert.notEqual(outsider.status[`space:${space.id}`], 'SUBSCRIBED');
    await chat.as('ann', 'POST', `/spaces/${space.id}/rename`, { name: 'Quiet' });
    await settle();
    assert.deepEqual(outsider.events, []);
  });
});
