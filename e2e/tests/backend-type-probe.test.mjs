// Regression test for #13: every JSON field the backend reads (request bodies, token headers and
// claims, realtime frames) sent as every other JSON type, and nested far too deep, gets a 4xx
// (or a refusal on the socket) and the backend stays up.

import assert from 'node:assert/strict';
import { createHmac, randomUUID } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import WebSocket from 'ws';
import { DEMO, PUBLISHABLE_KEY, signInDemo, startBackend } from '../lib/backend.mjs';

let backend;
let session;

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
  ({ session } = await signInDemo(backend.url, 'ann'));
});
after(() => backend?.stop());

// Each JSON type, plus "missing" and a value nested far too deep: 100,000 levels in bodies, as
// deep as fits in a request header (tokens) or a realtime frame (64 KiB) elsewhere.
const nested = (depth) => `${'['.repeat(depth)}${']'.repeat(depth)}`;
const DEEP = nested(100000);
const DEEP_TOKEN = nested(5000);
const DEEP_FRAME = nested(30000);
const VARIANTS = {
  number: 1,
  string: 'x',
  boolean: true,
  null: null,
  array: [1],
  object: { a: 1 },
  missing: undefined,
  deep: DEEP,
};

/** The body text with `key` replaced by `variant` (the deep one spliced in as raw JSON). */
function bodyWith(sample, key, variant) {
  const body = { ...sample };
  if (variant === 'missing') delete body[key];
  else if (variant === 'deep') body[key] = '@@DEEP@@';
  else body[key] = VARIANTS[variant];
  return JSON.stringify(body).replace('"@@DEEP@@"', DEEP);
}

const { users, channels, hubs, space } = DEMO;
const later = new Date(Date.now() + 86400000).toISOString();
const ROUTES = [
  [
    '/auth/v1/signup',
    { email: 'probe@example.com', password: 'probe-pass', data: { full_name: 'P' } },
  ],
  ['/auth/v1/token?grant_type=password', { email: users.finn.email, password: 'wrong-pass' }],
  ['/auth/v1/token?grant_type=refresh_token', { refresh_token: 'not-a-token' }],
  ['/auth/v1/token?grant_type=pkce', { auth_code: 'code', code_verifier: 'verifier' }],
  ['/functions/v1/me/reset', { email: 'nobody@example.com' }],
  [
    '/rest/v1/rpc/search_messages',
    {
      p_space_id: space,
      p_query: 'hello',
      p_conversation_id: null,
      p_sender_id: null,
      p_after: null,
      p_before: null,
      p_limit: 5,
      p_cursor: null,
    },
  ],
  ['/functions/v1/chat/spaces', { name: 'Probe', color: 'forest' }],
  ['/functions/v1/chat/spaces/join', { inviteCode: 'NOPE-0000-0000' }],
  ['/functions/v1/chat/invites/accept', { token: 'not-an-invite' }],
  [`/functions/v1/chat/spaces/${space}/profiles`, { userIds: [users.ann.id] }],
  [`/functions/v1/chat/spaces/${space}/rename`, { name: 'Lumenfold Studio' }],
  [`/functions/v1/chat/spaces/${space}/color`, { color: 'forest' }],
  [
    `/functions/v1/chat/spaces/${space}/invites`,
    { email: 'probe-invite@example.com', role: 'member' },
  ],
  [`/functions/v1/chat/spaces/${space}/members/${users.eve.id}/role`, { role: 'member' }],
  [
    `/functions/v1/chat/spaces/${space}/channels`,
    { name: 'probe', hubId: hubs.lobby, isPrivate: false, topic: 't', description: 'd' },
  ],
  [`/functions/v1/chat/spaces/${space}/dms`, { userId: users.eve.id }],
  [`/functions/v1/chat/spaces/${space}/channel-order`, { channelIds: [channels.general] }],
  [`/functions/v1/chat/channels/${channels.general}/topic`, { topic: 'Probe topic' }],
  [
    `/functions/v1/chat/channels/${channels.general}/settings`,
    { notifyLevel: 'all', hidden: false },
  ],
  [`/functions/v1/chat/channels/${channels.leads}/members`, { userId: users.ben.id }],
  [`/functions/v1/chat/channels/${channels.general}/move`, { hubId: hubs.lobby }],
  [
    `/functions/v1/chat/spaces/${space}/hubs`,
    { name: 'Probe hub', visibility: 'public', description: 'd' },
  ],
  [
    `/functions/v1/chat/spaces/${space}/hubs/${hubs.lobby}/update`,
    { name: 'Lobby', description: 'd' },
  ],
  [`/functions/v1/chat/spaces/${space}/hubs/${hubs.design}/members`, { userId: users.cara.id }],
  [`/functions/v1/chat/spaces/${space}/hubs/${hubs.clients}/guests`, { email: users.ida.email }],
  [
    '/functions/v1/chat/me/notification-preferences',
    { email_dms: true, email_mentions: true, digest: 'off' },
  ],
  ['/functions/v1/chat/profile/avatar', { dataUrl: 'data:image/jpeg;base64,AAAA' }],
  [
    `/functions/v1/chat/channels/${channels.general}/messages`,
    {
      body: 'probe',
      clientId: randomUUID(),
      mentionUserIds: [],
      attachmentIds: [],
      parentId: null,
    },
  ],
  [`/functions/v1/chat/channels/${channels.general}/read`, { messageId: DEMO.message(1) }],
  [
    `/functions/v1/chat/channels/${channels.general}/scheduled`,
    { body: 'later', mentionUserIds: [], sendAt: later, parentId: null },
  ],
  [`/functions/v1/chat/messages/${DEMO.message(2)}/reactions`, { emoji: '👍' }],
  [`/functions/v1/chat/messages/${DEMO.message(2)}/edit`, { body: 'edited', mentionUserIds: [] }],
  ['/functions/v1/chat/notifications/read', { ids: ['n1'], all: false }],
];

async function alive() {
  const res = await fetch(`${backend.url}/auth/v1/settings`, {
    headers: { apikey: PUBLISHABLE_KEY },
  });
  assert.equal(res.status, 200, 'the backend still answers');
}

function base64url(value) {
  return Buffer.from(typeof value === 'string' ? value : JSON.stringify(value)).toString(
    'base64url',
  );
}

describe('every body field as every JSON type', () => {
  for (const [route, sample] of ROUTES) {
    it(`POST ${route.replace(/[0-9a-f-]{36}/g, '{id}')}`, async () => {
      const failures = [];
      for (const key of Object.keys(sample)) {
        for (const variant of Object.keys(VARIANTS)) {
          const res = await fetch(backend.url + route, {
            method: 'POST',
            headers: {
              apikey: PUBLISHABLE_KEY,
              authorization: `Bearer ${session.access_token}`,
              'content-type': 'application/json',
            },
            body: bodyWith(sample, key, variant),
          });
          await res.arrayBuffer();
          if (res.status >= 500) failures.push(`${key} as ${variant}: ${res.status}`);
        }
      }
      assert.deepEqual(failures, []);
      await alive();
    });
  }
});

describe('every token field as every JSON type', () => {
  it('refuses or accepts each token, never failing or stopping', async () => {
    const secret = await readFile(path.join(backend.dataDir, 'signing-secret'), 'utf8');
    const [, claimsPart] = session.access_token.split('.');
    const claims = JSON.parse(Buffer.from(claimsPart, 'base64url'));
    const header = { alg: 'HS256', typ: 'JWT' };
    const sign = (h, c, raw) => {
      const input = `${base64url(raw?.header ?? h)}.${base64url(raw?.claims ?? c)}`;
      return `${input}.${createHmac('sha256', secret).update(input).digest('base64url')}`;
    };
    const tokens = [];
    for (const variant of Object.keys(VARIANTS)) {
      for (const key of Object.keys(header)) {
        const h = { ...header };
        if (variant === 'missing') delete h[key];
        else h[key] = variant === 'deep' ? '@' : VARIANTS[variant];
        const text = JSON.stringify(h).replace('"@"', DEEP_TOKEN);
        tokens.push([`header ${key} as ${variant}`, sign(null, claims, { header: text })]);
      }
      for (const key of ['sub', 'session_id', 'email', 'exp', 'role', 'aud', 'iat']) {
        const c = { ...claims };
        if (variant === 'missing') delete c[key];
        else c[key] = variant === 'deep' ? '@' : VARIANTS[variant];
        const text = JSON.stringify(c).replace('"@"', DEEP_TOKEN);
        tokens.push([`claim ${key} as ${variant}`, sign(header, null, { claims: text })]);
      }
    }
    const failures = [];
    for (const [label, token] of tokens) {
      for (const url of [
        '/auth/v1/user',
        '/rest/v1/message?select=id&limit=1',
        '/functions/v1/chat/spaces',
      ]) {
        const res = await fetch(backend.url + url, {
          headers: { apikey: PUBLISHABLE_KEY, authorization: `Bearer ${token}` },
        });
        await res.arrayBuffer();
        if (res.status >= 500) failures.push(`${label} at ${url}: ${res.status}`);
      }
    }
    assert.deepEqual(failures, []);
    await alive();
  });
});

/** Opens a realtime socket; `replies` collects parsed text frames. */
async function socket(vsn) {
  const ws = new WebSocket(
    `${backend.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${PUBLISHABLE_KEY}&vsn=${vsn}`,
  );
  const replies = [];
  ws.on('message', (data, binary) => {
    if (!binary) replies.push(JSON.parse(data.toString()));
  });
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  return { ws, replies };
}

/** Sends a heartbeat and waits for its reply: the connection (and the backend) still work. */
async function heartbeat({ ws, replies }, vsn) {
  const ref = `hb-${randomUUID()}`;
  ws.send(
    vsn === '2.0.0'
      ? JSON.stringify([null, ref, 'phoenix', 'heartbeat', {}])
      : JSON.stringify({ topic: 'phoenix', event: 'heartbeat', payload: {}, ref }),
  );
  for (let i = 0; i < 100; i++) {
    if (replies.some((r) => (Array.isArray(r) ? r[1] : r.ref) === ref)) return;
    assert.notEqual(ws.readyState, WebSocket.CLOSED, 'the socket stays open');
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.fail('no heartbeat reply');
}

describe('every realtime frame field as every JSON type', () => {
  const topic = `realtime:channel:${channels.general}`;
  const payload = () => ({
    config: { private: true, broadcast: { self: false } },
    access_token: session.access_token,
  });
  const typed = (variant) => (variant === 'deep' ? '@' : VARIANTS[variant]);
  const text = (value) => JSON.stringify(value).replace('"@"', DEEP_FRAME);

  it('answers or drops each 2.0.0 frame and keeps the socket', async () => {
    const conn = await socket('2.0.0');
    for (const variant of Object.keys(VARIANTS)) {
      for (let i = 0; i < 5; i++) {
        const frame = ['1', '1', topic, 'phx_join', payload()];
        if (variant === 'missing') frame.splice(i, 1);
        else frame[i] = typed(variant);
        conn.ws.send(text(frame));
      }
      for (const key of ['config', 'access_token']) {
        const p = payload();
        if (variant === 'missing') delete p[key];
        else p[key] = typed(variant);
        conn.ws.send(text(['2', '2', topic, 'phx_join', p]));
        conn.ws.send(text(['3', '3', topic, 'access_token', p]));
      }
      for (const key of ['private', 'broadcast']) {
        const p = payload();
        if (variant === 'missing') delete p.config[key];
        else p.config[key] = typed(variant);
        conn.ws.send(text(['4', '4', topic, 'phx_join', p]));
      }
      await heartbeat(conn, '2.0.0');
    }
    conn.ws.close();
    await alive();
  });

  it('answers or drops each 1.0.0 frame and keeps the socket', async () => {
    const conn = await socket('1.0.0');
    for (const variant of Object.keys(VARIANTS)) {
      for (const key of ['topic', 'event', 'payload', 'ref', 'join_ref']) {
        const frame = { topic, event: 'phx_join', payload: payload(), ref: '1', join_ref: '1' };
        if (variant === 'missing') delete frame[key];
        else frame[key] = typed(variant);
        conn.ws.send(text(frame));
      }
      const p = payload();
      p.config.private = typed(variant);
      conn.ws.send(text({ topic, event: 'phx_join', payload: p, ref: '5' }));
      await heartbeat(conn, '1.0.0');
    }
    conn.ws.close();
    await alive();
  });
});
