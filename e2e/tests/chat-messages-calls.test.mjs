// Every message call of the chat service over HTTP: what it answers, and each refusal with its
// status and text.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, startBackend } from '../lib/backend.mjs';
import { person, uuid } from '../lib/chat-messages.mjs';

let backend;
const people = {};
const { general, leads, dm } = DEMO.channels;

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
  for (const name of ['ann', 'ben', 'cara', 'dan', 'eve', 'finn']) {
    people[name] = await person(backend.url, name);
  }
});
after(async () => {
  await backend?.stop();
});

const send = (who, channel, body, extra = {}) =>
  people[who].post(`/channels/${channel}/messages`, { body, clientId: uuid(), ...extra });

describe('sending', () => {
  const OK = [
    ['a plain message', 'ann', general, 'hello', {}, { body: 'hello', emphasis: null }],
    ['a highlight', 'cara', general, '! look', {}, { body: 'look', emphasis: 'highlight' }],
    [
      'a banner',
      'ben',
      general,
      '!!  Launch at 3',
      {},
      { body: 'Launch at 3', emphasis: 'banner' },
    ],
    [
      'no prefix for three marks',
      'ann',
      general,
      '!!! wow',
      {},
      { body: '!!! wow', emphasis: null },
    ],
    [
      'a banner prefix in a thread',
      'eve',
      general,
      '!! in thread',
      { parentId: DEMO.message(5) },
      { body: 'in thread', emphasis: 'highlight', parent_id: DEMO.message(5) },
    ],
    ['a direct message', 'cara', dm, 'hi Ann', {}, { body: 'hi Ann' }],
    [
      'a guest in their hub',
      'dan',
      DEMO.channels.studio,
      'hello studio',
      {},
      { body: 'hello studio' },
    ],
  ];
  for (const [what, who, channel, body, extra, expected] of OK) {
    it(`stores ${what}`, async () => {
      const clientId = uuid();
      const res = await people[who].post(`/channels/${channel}/messages`, {
        body,
        clientId,
        mentionUserIds: [],
        attachmentIds: [],
        ...extra,
      });
      assert.equal(res.status, 200, JSON.stringify(res.body));
      const m = res.body.message;
      for (const [k, v] of Object.entries(expected)) assert.deepEqual(m[k], v, k);
      assert.equal(m.client_id, clientId);
      assert.equal(m.user_id, people[who].id);
      assert.deepEqual(m.message_reaction, []);
    });
  }

  const long = 'x'.repeat(10001);
  const REFUSED = [
    [
      'a non-member of a private channel',
      'cara',
      leads,
      { body: 'hi' },
      404,
      "This conversation isn't available.",
    ],
    [
      'someone outside the space',
      'finn',
      general,
      { body: 'hi' },
      404,
      "This conversation isn't available.",
    ],
    [
      'a guest outside their hubs',
      'dan',
      general,
      { body: 'hi' },
      404,
      "This conversation isn't available.",
    ],
    ['a missing body', 'ann', general, {}, 400, 'body must be a text.'],
    [
      'a blank body without files',
      'ann',
      general,
      { body: '   ' },
      400,
      'Write a message or attach a file.',
    ],
    [
      'a body over 10000 characters',
      'ann',
      general,
      { body: long },
      400,
      'Messages can be up to 10000 characters.',
    ],
    [
      'a mention of an outsider',
      'ann',
      general,
      { body: '@Finn', mentionUserIds: [DEMO.users.finn.id] },
      400,
      'You can only mention people in this space.',
    ],
    [
      'mention ids that are not ids',
      'ann',
      general,
      { body: 'x', mentionUserIds: ['nope'] },
      400,
      'mentionUserIds must be a list of ids.',
    ],
    [
      'eleven files',
      'ann',
      general,
      { body: 'x', attachmentIds: Array.from({ length: 11 }, uuid) },
      400,
      'A message can carry up to 10 files.',
    ],
    [
      'an unknown file',
      'ann',
      general,
      { body: 'x', attachmentIds: [uuid()] },
      400,
      'A file of this message is gone. Remove it and attach it again.',
    ],
    [
      'a reply to a reply',
      'ann',
      general,
      { body: 'x', parentId: DEMO.message(101) },
      400,
      "Replies go to the thread's first message.",
    ],
    [
      'a reply to another channel',
      'ann',
      general,
      { body: 'x', parentId: DEMO.message(200) },
      404,
      "That thread isn't in this channel.",
    ],
  ];
  for (const [what, who, channel, body, status, error] of REFUSED) {
    it(`refuses ${what}`, async () => {
      const res = await people[who].post(`/channels/${channel}/messages`, {
        clientId: uuid(),
        ...body,
      });
      assert.equal(res.status, status);
      assert.equal(res.body.error, error);
    });
  }

  it('needs a session', async () => {
    const res = await fetch(`${backend.url}/functions/v1/chat/channels/${general}/messages`, {
      method: 'POST',
      headers: { apikey: (await import('../lib/backend.mjs')).PUBLISHABLE_KEY },
      body: '{}',
    });
    assert.equal(res.status, 401);
  });

  // The message calls share the chat service's handler plumbing but keep their own refusal shape
  // (with a code), and a path id that cannot exist reads as the call's own "gone".
  const SHAPES = [
    [
      'a message call',
      () => people.ann.post(`/channels/${general}/messages`, { clientId: uuid() }),
      400,
      { error: 'body must be a text.', code: 'chat_refused' },
    ],
    [
      'a message call on an impossible channel id',
      () => people.ann.get('/channels/no.such%20channel/banner'),
      404,
      { error: "This conversation isn't available.", code: 'chat_refused' },
    ],
    [
      'a message call on an impossible message id',
      () => people.ann.post('/messages/no.such/edit', { body: 'x' }),
      404,
      { error: "That message isn't available.", code: 'chat_refused' },
    ],
    [
      'a space call on an impossible space id',
      () => people.ann.get('/spaces/no.such/channels'),
      404,
      { error: 'Not found.' },
    ],
  ];
  for (const [what, request, status, body] of SHAPES) {
    it(`answers a refusal of ${what} in its own shape`, async () => {
      const res = await request();
      assert.equal(res.status, status);
      assert.deepEqual(res.body, body);
    });
  }

  it('keeps the thread counters of the root', async () => {
    const root = (await send('ann', general, 'root')).body.message;
    await send('ben', general, 'one', { parentId: root.id });
    await send('cara', general, 'two', { parentId: root.id });
    const { body } = await backend_message(root.id);
    assert.equal(body.reply_count, 2);
    assert.deepEqual(body.recent_reply_user_ids, [DEMO.users.cara.id, DEMO.users.ben.id]);
    assert.ok(body.last_reply_at >= root.created_at);
  });

  it('adds mentioned outsiders of a private channel to it', async () => {
    const res = await send('ann', leads, '@Cara Diaz join us', {
      mentionUserIds: [DEMO.users.cara.id],
    });
    assert.equal(res.status, 200);
    const members = await people.cara.post(`/channels/${leads}/read`, {});
    assert.equal(members.status, 200);
  });

  // Regression test for #13: a mention gives nothing to someone who can't see the channel's hub.
  it('neither adds nor notifies a mentioned guest who cannot see the hub', async () => {
    const res = await send('ann', leads, '@Dan Guest the plans', {
      mentionUserIds: [DEMO.users.dan.id],
    });
    assert.equal(res.status, 200);
    assert.equal((await people.dan.post(`/channels/${leads}/read`, {})).status, 404);
    const inbox = await people.dan.get('/notifications');
    assert.equal(inbox.status, 200);
    assert.deepEqual(
      inbox.body.notifications.filter((n) => n.channel_id === leads),
      [],
    );
  });
});

// One message by id, through the chat service's banner-free path: the table read as Ann.
async function backend_message(id) {
  const { client } = people.ann;
  const { data } = await client.from('message').select('*').eq('id', id).single();
  return { body: data };
}

describe('editing and deleting', () => {
  it('lets the author edit and sets edited_at', async () => {
    const m = (await send('cara', general, 'draft')).body.message;
    const res = await people.cara.post(`/messages/${m.id}/edit`, {
      body: 'final',
      mentionUserIds: [],
    });
    assert.equal(res.status, 200);
    assert.equal(res.body.message.body, 'final');
    assert.ok(res.body.message.edited_at);
  });

  const EDIT_REFUSED = [
    ['by someone else', 'ben', { body: 'mine now' }, 403, 'Only the author can edit a message.'],
    ['to a blank text', 'cara', { body: ' ' }, 400, "A message can't be empty."],
    ['by someone who cannot read it', 'finn', { body: 'x' }, 404, "That message isn't available."],
  ];
  for (const [what, who, body, status, error] of EDIT_REFUSED) {
    it(`refuses an edit ${what}`, async () => {
      const m = (await send('cara', general, 'original')).body.message;
      const res = await people[who].post(`/messages/${m.id}/edit`, body);
      assert.equal(res.status, status);
      assert.equal(res.body.error, error);
    });
  }

  // [author, deleter, allowed]
  const DELETES = [
    ['cara', 'cara', 200],
    ['cara', 'ben', 200],
    ['cara', 'ann', 200],
    ['ann', 'ben', 403],
    ['ben', 'ann', 200],
    ['ann', 'eve', 403],
  ];
  for (const [author, deleter, status] of DELETES) {
    it(`${status === 200 ? 'lets' : 'refuses'} ${deleter} delete a message by ${author}`, async () => {
      const m = (await send(author, general, 'to delete')).body.message;
      const res = await people[deleter].post(`/messages/${m.id}/delete`);
      assert.equal(res.status, status, JSON.stringify(res.body));
      const after = (await backend_message(m.id)).body;
      assert.equal(after.deleted_at !== null, status === 200);
    });
  }

  it('keeps a deleted root as a tombstone with its replies and refuses a second delete', async () => {
    const root = (await send('eve', general, 'root to go')).body.message;
    await send('ben', general, 'a reply', { parentId: root.id });
    assert.equal((await people.eve.post(`/messages/${root.id}/delete`)).status, 200);
    const after = (await backend_message(root.id)).body;
    assert.equal(after.body, '');
    assert.equal(after.reply_count, 1);
    const again = await people.eve.post(`/messages/${root.id}/delete`);
    assert.equal(again.status, 409);
    assert.equal(again.body.error, 'This message was deleted.');
  });
});

describe('reactions and reading', () => {
  it('toggles one reaction per person and emoji', async () => {
    const m = (await send('ann', general, 'react to me')).body.message;
    assert.deepEqual((await people.ben.post(`/messages/${m.id}/reactions`, { emoji: '🎉' })).body, {
      added: true,
    });
    assert.deepEqual(
      (await people.cara.post(`/messages/${m.id}/reactions`, { emoji: '🎉' })).body,
      { added: true },
    );
    assert.deepEqual((await people.ben.post(`/messages/${m.id}/reactions`, { emoji: '🎉' })).body, {
      added: false,
    });
    const after = (await backend_message(m.id)).body;
    assert.equal(after.id, m.id);
  });

  const REACT_REFUSED = [
    ['an empty emoji', 'ben', { emoji: '' }, 400, 'Pick one emoji to react with.'],
    ['no emoji', 'ben', {}, 400, 'Pick one emoji to react with.'],
    ['a reader outside the channel', 'finn', { emoji: '👍' }, 404, "That message isn't available."],
  ];
  for (const [what, who, body, status, error] of REACT_REFUSED) {
    it(`refuses ${what}`, async () => {
      const m = (await send('ann', general, 'x')).body.message;
      const res = await people[who].post(`/messages/${m.id}/reactions`, body);
      assert.equal(res.status, status);
      assert.equal(res.body.error, error);
    });
  }

  const READS = [
    ['the whole channel', 'cara', general, {}, 200],
    ['up to a message', 'cara', general, { messageId: DEMO.message(60) }, 200],
    ['a message of another channel', 'cara', general, { messageId: DEMO.message(400) }, 404],
    ['a channel one cannot read', 'eve', leads, {}, 404],
    ['a message id that is no id', 'cara', general, { messageId: 'x' }, 400],
  ];
  for (const [what, who, channel, body, status] of READS) {
    it(`marks read: ${what}`, async () => {
      const res = await people[who].post(`/channels/${channel}/read`, body);
      assert.equal(res.status, status);
    });
  }
});

describe('channel lists', () => {
  it('shows the newest banner, which the right people take down', async () => {
    await send('eve', general, '!! Eve banner');
    const got = await people.cara.get(`/channels/${general}/banner`);
    assert.equal(got.body.message.body, 'Eve banner');
    const refused = await people.cara.post(`/channels/${general}/banner/clear`);
    assert.equal(refused.status, 403);
    assert.equal(
      refused.body.error,
      "Only the banner's author, the channel's creator, owners and admins can take it down.",
    );
    assert.equal((await people.eve.post(`/channels/${general}/banner/clear`)).status, 200);
    assert.equal((await people.cara.get(`/channels/${general}/banner`)).body.message, null);
    assert.equal((await people.finn.get(`/channels/${general}/banner`)).status, 404);
  });

  for (const kind of ['highlights', 'files']) {
    it(`pages ${kind} with before and beforeId without repeats`, async () => {
      const first = await people.ann.get(`/channels/${general}/${kind}`);
      assert.equal(first.status, 200);
      assert.ok(first.body.messages.length >= 1);
      const seen = new Set(first.body.messages.map((m) => m.id));
      let page = first.body;
      while (page.hasMore) {
        const last = page.messages.at(-1);
        const next = await people.ann.get(
          `/channels/${general}/${kind}?before=${encodeURIComponent(last.created_at)}&beforeId=${last.id}`,
        );
        for (const m of next.body.messages) {
          assert.ok(!seen.has(m.id));
          seen.add(m.id);
        }
        page = next.body;
      }
      const oldest = [...seen];
      assert.ok(oldest.includes(kind === 'files' ? DEMO.message(30) : DEMO.message(40)));
    });
  }

  it('refuses half a cursor', async () => {
    const res = await people.ann.get(`/channels/${general}/files?before=2026-03-02T09:00:00Z`);
    assert.equal(res.status, 400);
    assert.equal(res.body.error, 'Send before and beforeId together.');
  });
});

describe('GIFs', () => {
  it('finds GIFs by title words and pages with next', async () => {
    const party = await people.ann.get('/gifs?offset=0&q=party');
    assert.equal(party.status, 200);
    assert.ok(party.body.gifs.length >= 2);
    for (const g of party.body.gifs) assert.match(g.title.toLowerCase(), /party/);
    const g = party.body.gifs[0];
    assert.match(g.full.url, /^http:\/\/127\.0\.0\.1:\d+\/gifs\/v1\/media\/local-\d\d\.gif$/);
    assert.deepEqual([g.preview.width, g.preview.height], [120, 90]);
    const image = await fetch(g.full.url);
    assert.equal(image.headers.get('content-type'), 'image/gif');
    assert.equal(
      Buffer.from(await image.arrayBuffer())
        .subarray(0, 6)
        .toString(),
      'GIF89a',
    );

    const ids = new Set();
    let offset = 0;
    while (offset !== null) {
      const page = await people.ann.get(`/gifs?offset=${offset}`);
      for (const gif of page.body.gifs) ids.add(gif.id);
      offset = page.body.next;
    }
    assert.ok(ids.size >= 30);
    assert.deepEqual((await people.ann.get('/gifs?q=zzzzqqq')).body, { gifs: [], next: null });
    assert.equal((await people.ann.get('/gifs?offset=-1')).status, 400);
  });
});

describe('scheduled messages', () => {
  const inAnHour = () => new Date(Date.now() + 3600_000).toISOString();

  it('creates, lists and deletes', async () => {
    const res = await people.cara.post(`/channels/${general}/scheduled`, {
      body: '!! later',
      mentionUserIds: [],
      sendAt: inAnHour(),
    });
    assert.equal(res.status, 200);
    const s = res.body.scheduled;
    assert.equal(s.body, 'later');
    assert.equal(s.emphasis, 'banner');
    assert.equal(s.in_thread, false);
    assert.equal(s.failed_reason, null);
    const list = (await people.cara.get(`/channels/${general}/scheduled`)).body.scheduled;
    assert.ok(list.some((x) => x.id === s.id));
    assert.deepEqual(
      (await people.ben.get(`/channels/${general}/scheduled`)).body.scheduled.filter(
        (x) => x.id === s.id,
      ),
      [],
    );
    assert.equal((await people.ben.post(`/scheduled/${s.id}/delete`)).status, 404);
    assert.equal((await people.cara.post(`/scheduled/${s.id}/delete`)).status, 200);
  });

  it('gives a banner prefix in a thread as a highlight', async () => {
    const res = await people.cara.post(`/channels/${general}/scheduled`, {
      body: '!! reply later',
      sendAt: inAnHour(),
      parentId: DEMO.message(5),
    });
    assert.equal(res.body.scheduled.emphasis, 'highlight');
    assert.equal(res.body.scheduled.in_thread, true);
  });

  const REFUSED = [
    [
      'a time in the past',
      { body: 'x', sendAt: '2020-01-01T00:00:00Z' },
      400,
      'Pick a time in the future.',
    ],
    ['no time', { body: 'x' }, 400, 'sendAt must be an ISO time.'],
    ['a blank text', { body: ' ', sendAt: 'in-an-hour' }, 400, 'Write a message or attach a file.'],
    [
      'a reply to another channel',
      { body: 'x', sendAt: 'in-an-hour', parentId: DEMO.message(200) },
      404,
      "That thread isn't in this channel.",
    ],
  ];
  for (const [what, body, status, error] of REFUSED) {
    it(`refuses ${what}`, async () => {
      if (body.sendAt === 'in-an-hour') body.sendAt = inAnHour();
      const res = await people.cara.post(`/channels/${general}/scheduled`, body);
      assert.equal(res.status, status);
      assert.equal(res.body.error, error);
    });
  }
});

describe('notifications', () => {
  it('lists mentions and direct messages, counts unread and marks them read', async () => {
    await send('ann', general, '@Eve Stone look', { mentionUserIds: [DEMO.users.eve.id] });
    const first = await people.eve.get('/notifications');
    assert.equal(first.status, 200);
    const n = first.body.notifications[0];
    assert.equal(n.kind, 'mention');
    assert.equal(n.author_name, 'Ann Lee');
    assert.equal(n.channel_name, 'general');
    assert.equal(n.space_name, 'Lumenfold Studio');
    assert.equal(n.body, '@Eve Stone look');
    assert.equal(n.read_at, undefined);
    assert.ok(first.body.unreadCount >= 1);
    await people.eve.post('/notifications/read', { ids: [n.id] });
    const after = await people.eve.get('/notifications');
    assert.equal(after.body.unreadCount, first.body.unreadCount - 1);
    assert.ok(after.body.notifications[0].read_at);

    await send('ann', dm, 'psst');
    const cara = await people.cara.get('/notifications');
    assert.equal(cara.body.notifications[0].kind, 'dm');
    assert.equal(cara.body.notifications[0].channel_kind, 'dm');
    await people.cara.post('/notifications/read', { all: true });
    assert.equal((await people.cara.get('/notifications')).body.unreadCount, 0);
  });

  it('pages with nextCursor and refuses a bad cursor or an empty read', async () => {
    for (let i = 0; i < 32; i += 1)
      await send('ben', general, `@Eve ${i}`, { mentionUserIds: [DEMO.users.eve.id] });
    const first = (await people.eve.get('/notifications')).body;
    assert.ok(first.nextCursor);
    const second = (
      await people.eve.get(`/notifications?cursor=${encodeURIComponent(first.nextCursor)}`)
    ).body;
    const ids = new Set(first.notifications.map((x) => x.id));
    for (const x of second.notifications) assert.ok(!ids.has(x.id));
    assert.equal((await people.eve.get('/notifications?cursor=nope')).status, 400);
    assert.equal((await people.eve.post('/notifications/read', {})).status, 400);
  });

  it('writes a mention e-mail to the outbox', async () => {
    const { readdir, readFile } = await import('node:fs/promises');
    const files = await readdir(`${backend.dataDir}/outbox`);
    const texts = await Promise.all(
      files.map((f) => readFile(`${backend.dataDir}/outbox/${f}`, 'utf8')),
    );
    assert.ok(
      texts.some(
        (t) =>
          t.includes('To: eve@example.com') &&
          t.includes('Subject: Ann Lee mentioned you in #general'),
      ),
    );
  });
});
