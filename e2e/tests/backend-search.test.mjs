// The remote procedure search_messages through supabase-js: matching, highlighting, file names,
// each filter, keyset paging and who may find what.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, signInDemo, startBackend } from '../lib/backend.mjs';

const START = '\uE000';
const END = '\uE001';
let backend;
const clients = {};

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
  for (const name of Object.keys(DEMO.users))
    clients[name] = (await signInDemo(backend.url, name)).client;
});
after(() => backend?.stop());

function search(client, query, filters = {}) {
  return client.rpc('search_messages', {
    p_space_id: DEMO.space,
    p_query: query,
    p_conversation_id: null,
    p_sender_id: null,
    p_after: null,
    p_before: null,
    p_limit: 50,
    p_cursor: null,
    ...filters,
  });
}

describe('matching', () => {
  it('finds words in bodies, newest first, with each match highlighted', async () => {
    const { data, error } = await search(clients.ann, 'budget');
    assert.equal(error, null);
    const keys = data.map((h) => `${h.created_at} ${h.id}`);
    assert.deepEqual(keys, [...keys].sort().reverse());
    const spring = data.find((h) => h.id === DEMO.message(10));
    assert.equal(spring.highlighted, `The ${START}budget${END} for spring is ready for review`);
    assert.equal(spring.conversation_name, 'general');
    assert.equal(spring.sender_name, 'Cara Diaz');
    assert.equal(spring.parent_id, null);
    const reply = data.find((h) => h.id === DEMO.message(101));
    assert.equal(reply.parent_id, DEMO.message(5));
    assert.ok(data.every((h) => typeof h.next_cursor === 'string'));
  });

  for (const [label, query, ids] of [
    ['a quoted phrase', '"budget for spring"', [10]],
    ['a prefix', 'brul', [20]],
    ['words without their accents', 'creme brulee', [20]],
    ['every word', 'budget quarterly', [30]],
    ['nothing for punctuation alone', '-- ;', []],
    ['nothing for an unknown word', 'zebra', []],
  ]) {
    it(`matches ${label}`, async () => {
      const { data, error } = await search(clients.ann, query);
      assert.equal(error, null);
      assert.deepEqual(
        data.map((h) => h.id),
        ids.map(DEMO.message),
      );
    });
  }

  it('matches attachment file names and lists them in matched_files', async () => {
    const { data } = await search(clients.ann, '2026');
    assert.deepEqual(
      data.map((h) => h.id),
      [DEMO.message(30)],
    );
    assert.deepEqual(data[0].matched_files, ['budget-2026.pdf']);
    assert.equal(data[0].highlighted, 'Quarterly budget draft attached');
    const both = await search(clients.ann, 'budget');
    assert.deepEqual(both.data.find((h) => h.id === DEMO.message(30)).matched_files, [
      'budget-2026.pdf',
    ]);
  });
});

describe('filters and paging', () => {
  it('narrows by conversation, sender and time', async () => {
    const inGeneral = await search(clients.ann, 'budget', {
      p_conversation_id: DEMO.channels.general,
    });
    assert.ok(inGeneral.data.length > 0);
    assert.ok(inGeneral.data.every((h) => h.conversation_id === DEMO.channels.general));
    const byBen = await search(clients.ann, 'budget', { p_sender_id: DEMO.users.ben.id });
    assert.deepEqual(
      byBen.data.map((h) => h.id),
      [200, 102].map(DEMO.message),
    );
    const window = await search(clients.ann, 'budget', {
      p_after: '2026-03-02T09:30:00.000Z',
      p_before: '2026-03-02T12:00:00+01:00', // 11:00 UTC, exclusive
    });
    assert.deepEqual(
      window.data.map((h) => h.id),
      [103, 102, 101, 30].map(DEMO.message),
    );
  });

  it('pages with p_limit and next_cursor without gaps or repeats', async () => {
    const all = (await search(clients.ann, 'budget')).data.map((h) => h.id);
    const paged = [];
    let cursor = null;
    for (let i = 0; i < 10; i++) {
      const { data, error } = await search(clients.ann, 'budget', { p_limit: 3, p_cursor: cursor });
      assert.equal(error, null);
      paged.push(...data.map((h) => h.id));
      if (data.length < 3) break;
      cursor = data.at(-1).next_cursor;
    }
    assert.deepEqual(paged, all);
  });
});

describe('who may find what', () => {
  // Every demo channel holds a message with "budget"; each person finds exactly those they read.
  const READABLE = {
    ann: ['general', 'leads', 'studio', 'dm', 'clientRoom'],
    ben: ['general', 'leads', 'clientRoom'],
    cara: ['general', 'studio', 'dm', 'clientRoom'],
    dan: ['studio', 'clientRoom'],
    eve: ['general', 'clientRoom'],
    finn: [],
  };
  for (const [user, channels] of Object.entries(READABLE)) {
    it(`${user} finds messages of ${channels.join(', ') || 'no channel'}`, async () => {
      const { data, error } = await search(clients[user], 'budget');
      assert.equal(error, null);
      const found = [...new Set(data.map((h) => h.conversation_id))].sort();
      assert.deepEqual(found, channels.map((c) => DEMO.channels[c]).sort());
    });
  }
});

describe('bad arguments', () => {
  for (const [label, args] of [
    ['a limit of 0', { p_limit: 0 }],
    ['a date that is not a date', { p_after: 'yesterday' }],
    ['a forged cursor', { p_cursor: 'not-a-cursor' }],
    ['an unknown argument', { p_everything: true }],
    ['a query that is not text', { p_query: 42 }],
  ]) {
    it(`refuses ${label} with a 400`, async () => {
      const { data, error, status } = await search(clients.ann, 'budget', args);
      assert.equal(data, null);
      assert.equal(status, 400);
      assert.ok(error.message);
    });
  }
});
