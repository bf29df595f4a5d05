import { describe, expect, it } from 'vitest';
import type { PendingMessage } from './types';
import {
  forgetDelivered,
  forgetUnsent,
  keepUnsent,
  parseUnsent,
  readUnsent,
  unsentKey,
  type UnsentStorage,
} from './unsentStore';

function memory(
  initial: Record<string, string> = {},
): UnsentStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    get: (key) => data.get(key) ?? null,
    set: (key, value) => void data.set(key, value),
    clear: (key) => void data.delete(key),
  };
}

function entry(
  clientId: string,
  created_at: string,
  more: Partial<PendingMessage> = {},
): PendingMessage {
  return {
    body: `text ${clientId}`,
    mentionUserIds: [],
    attachments: [],
    clientId,
    tempId: clientId,
    parentId: null,
    status: 'sending',
    created_at,
    ...more,
  };
}

const channel = { userId: 'ann', channelId: 'c1', parentId: null };

describe('unsent store', () => {
  it('reads back entries newest first, each waiting for Retry', () => {
    const storage = memory();
    keepUnsent(storage, 'ann', 'c1', entry('b', '2026-01-01T10:00:02Z'));
    keepUnsent(storage, 'ann', 'c1', entry('a', '2026-01-01T10:00:01Z'));
    keepUnsent(storage, 'ann', 'c1', entry('c', '2026-01-01T10:00:03Z', { status: 'failed' }));
    const read = readUnsent(storage, channel);
    expect(read.map((item) => item.clientId)).toEqual(['c', 'b', 'a']);
    expect(read.every((item) => item.status === 'failed' && item.tempId === item.clientId)).toBe(
      true,
    );
  });

  it('replaces an entry kept again under the same client id instead of doubling it', () => {
    const storage = memory();
    keepUnsent(storage, 'ann', 'c1', entry('a', '2026-01-01T10:00:01Z'));
    keepUnsent(storage, 'ann', 'c1', entry('a', '2026-01-01T10:00:01Z', { body: 'again' }));
    expect(readUnsent(storage, channel)).toEqual([
      expect.objectContaining({ clientId: 'a', body: 'again' }),
    ]);
  });

  it.each([
    ['another person', { userId: 'ben', channelId: 'c1', parentId: null }],
    ['another channel', { userId: 'ann', channelId: 'c2', parentId: null }],
    ['a thread of the channel', { userId: 'ann', channelId: 'c1', parentId: 'root' }],
  ])('keeps one conversation apart from %s', (_, other) => {
    const storage = memory();
    keepUnsent(storage, 'ann', 'c1', entry('mine', '2026-01-01T10:00:00Z'));
    keepUnsent(
      storage,
      other.userId,
      other.channelId,
      entry('theirs', '2026-01-01T10:00:01Z', { parentId: other.parentId }),
    );
    expect(readUnsent(storage, channel).map((item) => item.clientId)).toEqual(['mine']);
    expect(readUnsent(storage, other).map((item) => item.clientId)).toEqual(['theirs']);
  });

  it('forgets a sent or discarded entry and drops the key with the last one', () => {
    const storage = memory();
    keepUnsent(storage, 'ann', 'c1', entry('a', '2026-01-01T10:00:01Z'));
    keepUnsent(storage, 'ann', 'c1', entry('b', '2026-01-01T10:00:02Z'));
    forgetUnsent(storage, 'ann', 'c1', 'a');
    expect(readUnsent(storage, channel).map((item) => item.clientId)).toEqual(['b']);
    forgetDelivered(storage, 'ann', 'c1', new Set(['b', 'elsewhere']));
    expect(storage.data.has(unsentKey('ann', 'c1'))).toBe(false);
  });

  it.each([
    ['not JSON', '{oops'],
    ['not a list', '{"clientId":"a"}'],
    ['null', 'null'],
  ])('ignores a damaged stored value (%s) and keeps the other conversations', (_, damaged) => {
    const storage = memory({ [unsentKey('ann', 'c1')]: damaged });
    keepUnsent(storage, 'ann', 'c2', entry('fine', '2026-01-01T10:00:00Z'));
    expect(readUnsent(storage, channel)).toEqual([]);
    expect(readUnsent(storage, { ...channel, channelId: 'c2' })).toHaveLength(1);
    keepUnsent(storage, 'ann', 'c1', entry('new', '2026-01-01T10:00:01Z'));
    expect(readUnsent(storage, channel).map((item) => item.clientId)).toEqual(['new']);
  });

  it('drops damaged entries of a value without losing the good ones beside them', () => {
    const good = { ...entry('good', '2026-01-01T10:00:00Z') };
    const damaged = [
      { ...good, clientId: '' },
      { ...good, clientId: 7 },
      { ...good, body: null },
      { ...good, mentionUserIds: [1] },
      { ...good, attachments: [{ name: 'no id' }] },
      { ...good, parentId: 3 },
      { ...good, created_at: undefined },
      'text',
      null,
    ];
    expect(parseUnsent(JSON.stringify([...damaged, good])).map((item) => item.clientId)).toEqual([
      'good',
    ]);
  });
});
