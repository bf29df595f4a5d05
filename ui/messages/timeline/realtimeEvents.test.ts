// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { timelineEventAction } from './realtimeEvents';
import { aMessage } from './testMessages';

describe('timelineEventAction', () => {
  const message = aMessage({ id: 'm', client_id: 'k' });
  it.each<[string, string, unknown, string]>([
    ['creates a top-level message', 'message.created', message, 'create'],
    ['ignores a created reply', 'message.created', { ...message, parent_id: 'root' }, 'ignore'],
    [
      'ignores an updated reply',
      'message.updated',
      { id: 'm', parent_id: 'root', body: 'x' },
      'ignore',
    ],
    [
      'reads a refetch marker again',
      'message.created',
      { id: 'm', parent_id: null, refetch: true },
      'refetch',
    ],
    [
      'reads an updated refetch marker again',
      'message.updated',
      { id: 'm', refetch: 1 },
      'refetch',
    ],
    ['updates a message', 'message.updated', { id: 'm', body: 'x' }, 'update'],
    [
      'deletes a message',
      'message.deleted',
      { id: 'm', deleted_at: '2026-01-05T10:00:00Z' },
      'delete',
    ],
    [
      'changes a reaction',
      'reaction.changed',
      { message_id: 'm', user_id: 'u', emoji: '👍', added: false },
      'reaction',
    ],
    ['ignores a payload that is not an object', 'message.created', 'oops', 'ignore'],
    ['ignores a message without an id', 'message.created', { body: 'x' }, 'ignore'],
    ['ignores a created message without a time', 'message.created', { id: 'm' }, 'ignore'],
    ['ignores a deletion without a time', 'message.deleted', { id: 'm' }, 'ignore'],
    ['ignores other events', 'activity', { id: 'm' }, 'ignore'],
  ])('%s', (_name, event, payload, kind) => {
    expect(timelineEventAction(event, payload).kind).toBe(kind);
  });

  it('gives a created message without lists empty ones', () => {
    const bare: Partial<typeof message> = { ...message };
    delete bare.message_reaction;
    delete bare.message_attachment;
    const action = timelineEventAction('message.created', bare);
    expect(action).toMatchObject({
      kind: 'create',
      message: { message_reaction: [], message_attachment: [] },
    });
  });

  describe('in a thread', () => {
    const thread = { kind: 'thread', rootId: 'root' } as const;
    it.each<[string, string, unknown, string]>([
      ['takes a reply of its root', 'message.created', { ...message, parent_id: 'root' }, 'create'],
      [
        'ignores a reply of another thread',
        'message.created',
        { ...message, parent_id: 'x' },
        'ignore',
      ],
      ['ignores a top-level message', 'message.created', message, 'ignore'],
      [
        'updates its root',
        'message.updated',
        { id: 'root', parent_id: null, reply_count: 3 },
        'update',
      ],
      ['updates a reply', 'message.updated', { id: 'r', parent_id: 'root', body: 'x' }, 'update'],
      ['ignores another root', 'message.updated', { id: 'other', parent_id: null }, 'ignore'],
      ['reads its refetched root', 'message.updated', { id: 'root', refetch: true }, 'refetch'],
      [
        'reads a refetched reply',
        'message.created',
        { id: 'r', parent_id: 'root', refetch: true },
        'refetch',
      ],
      ['deletes', 'message.deleted', { id: 'r', deleted_at: '2026-01-05T10:00:00Z' }, 'delete'],
      [
        'changes a reaction',
        'reaction.changed',
        { message_id: 'r', user_id: 'u', emoji: '👍', added: true },
        'reaction',
      ],
    ])('%s', (_name, event, payload, kind) => {
      expect(timelineEventAction(event, payload, thread).kind).toBe(kind);
    });
  });
});
