// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  applyMessageDeletion,
  applyMessageUpdate,
  applyReactionChange,
  mergeMessages,
} from './mergeMessages';
import { aMessage } from './testMessages';
import type { Message } from './types';

const at = (minute: number) => `2026-01-05T10:${String(minute).padStart(2, '0')}:00.000Z`;
const ids = (list: Message[]) => list.map((m) => m.id);

describe('mergeMessages', () => {
  it.each<[string, Message[], Message[], string[]]>([
    [
      'sorts additions newest first',
      [],
      [aMessage({ id: 'a', created_at: at(1) }), aMessage({ id: 'b', created_at: at(2) })],
      ['b', 'a'],
    ],
    [
      'keeps one entry per id, the addition winning',
      [aMessage({ id: 'a', created_at: at(1) })],
      [aMessage({ id: 'a', created_at: at(1), body: 'new' })],
      ['a'],
    ],
    [
      'interleaves older and newer pages',
      [aMessage({ id: 'b', created_at: at(2) })],
      [aMessage({ id: 'c', created_at: at(3) }), aMessage({ id: 'a', created_at: at(1) })],
      ['c', 'b', 'a'],
    ],
    [
      'keeps merge order for equal times',
      [aMessage({ id: 'x', created_at: at(1) })],
      [aMessage({ id: 'y', created_at: at(1) })],
      ['x', 'y'],
    ],
    [
      'collapses duplicates inside the additions',
      [],
      [aMessage({ id: 'a' }), aMessage({ id: 'a' })],
      ['a'],
    ],
  ])('%s', (_name, list, additions, expected) => {
    expect(ids(mergeMessages(list, additions))).toEqual(expected);
  });

  it('shows a message once when the realtime echo and the send answer both arrive', () => {
    const echo = aMessage({ id: 'm', client_id: 'k' });
    const answer = aMessage({ id: 'm', client_id: 'k' });
    expect(mergeMessages(mergeMessages([], [echo]), [answer])).toHaveLength(1);
  });
});

describe('applyMessageUpdate', () => {
  const reaction = { emoji: '👍', user_id: 'u2' };
  const file = aMessage({ id: 'f' }).message_attachment;
  const list = [aMessage({ id: 'a', message_reaction: [reaction], message_attachment: file })];

  it('keeps reactions and files when the update carries none', () => {
    const [updated] = applyMessageUpdate(list, { id: 'a', body: 'edited', edited_at: at(5) });
    expect(updated).toMatchObject({
      body: 'edited',
      edited_at: at(5),
      message_reaction: [reaction],
    });
  });

  it('takes the update’s lists when it carries them', () => {
    const [updated] = applyMessageUpdate(list, { id: 'a', message_reaction: [] });
    expect(updated?.message_reaction).toEqual([]);
  });

  it('leaves the list alone for an unknown id', () => {
    expect(applyMessageUpdate(list, { id: 'zz', body: 'x' })).toBe(list);
  });
});

describe('applyMessageDeletion', () => {
  it('keeps a tombstone without text, reactions or files', () => {
    const list = [
      aMessage({ id: 'a', message_reaction: [{ emoji: '👍', user_id: 'u' }], reply_count: 2 }),
    ];
    const [tomb] = applyMessageDeletion(list, { id: 'a', deleted_at: at(9) });
    expect(tomb).toMatchObject({
      body: '',
      deleted_at: at(9),
      message_reaction: [],
      message_attachment: [],
      reply_count: 2,
    });
  });
});

describe('applyReactionChange', () => {
  const list = [
    aMessage({
      id: 'a',
      message_reaction: [
        { emoji: '👍', user_id: 'u1' },
        { emoji: '🎉', user_id: 'u2' },
      ],
    }),
  ];
  it.each([
    [
      'appends a new reaction at the end',
      { emoji: '🔥', user_id: 'u1', added: true },
      ['👍u1', '🎉u2', '🔥u1'],
    ],
    [
      'moves a repeated addition to the end, once',
      { emoji: '👍', user_id: 'u1', added: true },
      ['🎉u2', '👍u1'],
    ],
    ['removes a reaction', { emoji: '👍', user_id: 'u1', added: false }, ['🎉u2']],
    [
      'leaves reactions of others alone',
      { emoji: '👍', user_id: 'u2', added: false },
      ['👍u1', '🎉u2'],
    ],
  ])('%s', (_name, change, expected) => {
    const [message] = applyReactionChange(list, { message_id: 'a', ...change });
    expect(message?.message_reaction.map((r) => r.emoji + r.user_id)).toEqual(expected);
  });

  it('leaves the message unchanged when removing a reaction that is not there', () => {
    expect(
      applyReactionChange(list, { message_id: 'a', emoji: '🔥', user_id: 'u1', added: false }),
    ).toBe(list);
  });
});
