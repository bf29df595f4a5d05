// Helpers for the message tests: signed-in callers of the chat service and realtime listeners.

import { DEMO, PUBLISHABLE_KEY, signInDemo } from './backend.mjs';

/** Signs a demo user in; resolves to { id, token, client, call(method, path, body), post, get }. */
export async function person(url, name) {
  const { client, session } = await signInDemo(url, name);
  const token = session.access_token;
  const call = async (method, path, body, headers = {}) => {
    const res = await fetch(`${url}/functions/v1/chat${path}`, {
      method,
      headers: {
        apikey: PUBLISHABLE_KEY,
        authorization: `Bearer ${token}`,
        ...(body instanceof FormData ? {} : { 'content-type': 'application/json' }),
        ...headers,
      },
      body: body instanceof FormData ? body : body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    let json = null;
    try {
      json = JSON.parse(text);
    } catch {
      // not JSON
    }
    return { status: res.status, body: json };
  };
  return {
    id: DEMO.users[name].id,
    token,
    client,
    call,
    get: (path) => call('GET', path),
    post: (path, body = {}) => call('POST', path, body),
  };
}

/** Joins private topics for a person; resolves to { events, waitFor(pred), close() }. */
export async function listen(p, topics) {
  await p.client.realtime.setAuth(p.token);
  const events = [];
  const waiters = [];
  const channels = [];
  for (const topic of topics) {
    const channel = p.client.channel(topic, { config: { private: true } });
    channel.on('broadcast', { event: '*' }, (msg) => {
      const e = { topic, event: msg.event, payload: msg.payload };
      events.push(e);
      for (const w of [...waiters]) {
        if (w.pred(e)) {
          waiters.splice(waiters.indexOf(w), 1);
          w.resolve(e);
        }
      }
    });
    await new Promise((resolve, reject) =>
      channel.subscribe((status, err) => {
        if (status === 'SUBSCRIBED') resolve();
        else if (status !== 'CLOSED') reject(err ?? new Error(status));
      }),
    );
    channels.push(channel);
  }
  return {
    events,
    /** Resolves with the first event (past or future) that matches. */
    waitFor(pred, ms = 5000) {
      const seen = events.find(pred);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const w = { pred, resolve };
        waiters.push(w);
        setTimeout(() => reject(new Error('no matching event')), ms);
      });
    },
    async close() {
      for (const c of channels) await p.client.removeChannel(c);
    },
  };
}

/** A fresh random UUID for client ids. */
export const uuid = () => crypto.randomUUID();
