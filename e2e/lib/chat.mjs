// Helpers for the chat service's end-to-end tests: plain fetch calls under /functions/v1/chat,
// demo sign-ins cached per backend, the e-mail outbox, and realtime listeners that collect
// broadcasts.

import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { DEMO, PUBLISHABLE_KEY, signInDemo } from './backend.mjs';

/** A chat-service caller for one backend: `as(name)` signs a demo user in once per backend. */
export function chatFor(backend) {
  const sessions = new Map();
  const clients = [];

  async function session(name) {
    if (!sessions.has(name)) {
      sessions.set(
        name,
        signInDemo(backend.url, name).then((s) => {
          clients.push(s.client);
          return s;
        }),
      );
    }
    return sessions.get(name);
  }

  /** Sends one call; `token` null sends no Authorization. Resolves to { status, body }. */
  async function call(method, route, body, token) {
    const headers = { apikey: PUBLISHABLE_KEY, 'content-type': 'application/json' };
    if (token) headers.authorization = `Bearer ${token}`;
    const res = await fetch(`${backend.url}/functions/v1/chat${route}`, {
      method,
      headers,
      body: method === 'GET' ? undefined : JSON.stringify(body ?? {}),
    });
    const text = await res.text();
    let parsed = null;
    try {
      parsed = JSON.parse(text);
    } catch {
      parsed = null;
    }
    return { status: res.status, body: parsed };
  }

  return {
    session,
    call,
    /** Calls as a demo user (by name) or with an explicit access token. */
    async as(who, method, route, body) {
      const token = who.startsWith?.('token:')
        ? who.slice(6)
        : (await session(who)).session.access_token;
      return call(method, route, body, token);
    },
    /** Removes every realtime channel opened through these sessions. */
    async close() {
      for (const c of clients) await c.removeAllChannels();
    },
  };
}

/** The newest outbox e-mail to `email` and the token of its `invite=` link, if any. */
export async function lastInvite(dataDir, email) {
  const dir = path.join(dataDir, 'outbox');
  const names = (await readdir(dir)).sort();
  for (const name of names.reverse()) {
    const text = await readFile(path.join(dir, name), 'utf8');
    if (!text.startsWith(`To: ${email}\r\n`)) continue;
    const m = text.match(/[?&]invite=([^&\s]+)/);
    return { text, token: m ? decodeURIComponent(m[1]) : null };
  }
  return null;
}

/**
 * Joins private topics for a signed-in demo user and collects their broadcasts.
 * Resolves to { events, status: {topic: status}, waitFor(topic, event, ms), none(ms) }.
 */
export async function listen(chat, name, topics) {
  const { client, session } = await chat.session(name);
  await client.realtime.setAuth(session.access_token);
  // supabase-js hands back an existing channel for a topic; start each listener afresh.
  for (const old of client.getChannels()) {
    if (topics.some((t) => old.topic === `realtime:${t}`)) await client.removeChannel(old);
  }
  const events = [];
  const waiters = [];
  const status = {};
  await Promise.all(
    topics.map(
      (topic) =>
        new Promise((resolve) => {
          const channel = client.channel(topic, { config: { private: true } });
          channel.on('broadcast', { event: '*' }, (msg) => {
            events.push({ topic, event: msg.event, payload: msg.payload });
            for (const w of [...waiters]) w();
          });
          channel.subscribe((s) => {
            if (s === 'CLOSED') return;
            status[topic] = s;
            resolve();
          });
        }),
    ),
  );
  return {
    events,
    status,
    /** Resolves with the first event on `topic` named `event`, or rejects after `ms`. */
    waitFor(topic, event, ms = 3000) {
      return new Promise((resolve, reject) => {
        const check = () => {
          const found = events.find((e) => e.topic === topic && e.event === event);
          if (!found) return false;
          clearTimeout(timer);
          waiters.splice(waiters.indexOf(check), 1);
          resolve(found);
          return true;
        };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(check), 1);
          reject(new Error(`no ${event} on ${topic}; got ${JSON.stringify(events)}`));
        }, ms);
        waiters.push(check);
        check();
      });
    },
    /** Forgets the events collected so far. */
    clear() {
      events.length = 0;
    },
  };
}

/** Waits a little so that broadcasts that should not come have had their chance. */
export const settle = (ms = 300) => new Promise((r) => setTimeout(r, ms));

export { DEMO };

/**
 * Makes a fresh space owned by `roles.owner` with one person per other role given
 * ({ admin, member, guest, owner2 }): members join by code, the guest through a hub invitation
 * to the space's first hub. Resolves to { space, hubId, channelId }.
 */
export async function buildSpace(chat, backend, roles, name = 'Test space') {
  const created = await chat.as(roles.owner, 'POST', '/spaces', { name });
  if (created.status !== 200) throw new Error(`create failed: ${JSON.stringify(created)}`);
  const space = created.body.space;
  for (const [key, role] of [
    ['owner2', 'owner'],
    ['admin', 'admin'],
    ['member', 'member'],
  ]) {
    const who = roles[key];
    if (!who) continue;
    await chat.as(who, 'POST', '/spaces/join', { inviteCode: space.invite_code });
    if (role !== 'member') {
      const r = await chat.as(
        roles.owner,
        'POST',
        `/spaces/${space.id}/members/${DEMO.users[who].id}/role`,
        { role },
      );
      if (r.status !== 200) throw new Error(`role failed: ${JSON.stringify(r)}`);
    }
  }
  const hubs = await chat.as(roles.owner, 'GET', `/spaces/${space.id}/hubs`);
  const hubId = hubs.body.hubs[0].id;
  if (roles.guest) {
    const email = DEMO.users[roles.guest].email;
    await chat.as(roles.owner, 'POST', `/spaces/${space.id}/hubs/${hubId}/guests`, { email });
    const { token } = await lastInvite(backend.dataDir, email);
    const r = await chat.as(roles.guest, 'POST', '/invites/accept', { token });
    if (r.status !== 200) throw new Error(`guest accept failed: ${JSON.stringify(r)}`);
  }
  const channels = await chat.as(roles.owner, 'GET', `/spaces/${space.id}/channels`);
  return { space, hubId, channelId: channels.body.channels[0].id };
}
