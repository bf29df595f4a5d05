// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { applyReactionChange } from '../timeline/mergeMessages';
import { aMessage } from '../timeline/testMessages';
import type { Message, Reaction } from '../timeline/types';
import { groupReactions, reactionChipLabel, reactionToggle, undoChange } from './reactionRules';

const r = (emoji: string, user_id: string): Reaction => ({ emoji, user_id });

describe('groupReactions', () => {
  it('counts each emoji in order of first appearance and notes oneself', () => {
    const groups = groupReactions([r('🎉', 'a'), r('👍', 'me'), r('🎉', 'me'), r('👍', 'b')], 'me');
    expect(groups).toEqual([
      { emoji: '🎉', count: 2, mine: true },
      { emoji: '👍', count: 2, mine: true },
    ]);
    expect(groups.map(reactionChipLabel)).toEqual(['🎉, 2, including you', '👍, 2, including you']);
    expect(reactionChipLabel({ emoji: '👀', count: 1, mine: false })).toBe('👀, 1');
  });
});

describe('toggling and merging with realtime echoes', () => {
  const reactionsOf = (list: Message[]) =>
    list[0]!.message_reaction.map((x) => `${x.emoji}${x.user_id}`);
  const start = [aMessage({ id: 'm', message_reaction: [r('👍', 'b')] })];

  it.each([
    [
      'joins an emoji someone else used, then takes back only its own',
      [{ press: '👍' }, { press: '👍' }],
      ['👍b'],
    ],
    [
      'the own echo after pressing leaves one reaction',
      [{ press: '🎉' }, { echo: '🎉', added: true }],
      ['👍b', '🎉me'],
    ],
    [
      "someone else's reaction arrives between press and echo",
      [{ press: '🎉' }, { other: '🎉', added: true }, { echo: '🎉', added: true }],
      ['👍b', '🎉c', '🎉me'],
    ],
    ['a removal by someone else', [{ other: '👍', added: false, user: 'b' }], []],
    [
      'a removal of a reaction that is not there changes nothing',
      [{ other: '🚀', added: false }],
      ['👍b'],
    ],
    ['a failed post is undone', [{ press: '🎉', fails: true }], ['👍b']],
  ])('%s', (_name, steps, expected) => {
    let list = start;
    for (const step of steps as {
      press?: string;
      echo?: string;
      other?: string;
      added?: boolean;
      user?: string;
      fails?: boolean;
    }[]) {
      if (step.press) {
        const change = reactionToggle(list[0]!, 'me', step.press);
        list = applyReactionChange(list, change);
        if (step.fails) list = applyReactionChange(list, undoChange(change));
      } else if (step.echo) {
        list = applyReactionChange(list, {
          message_id: 'm',
          user_id: 'me',
          emoji: step.echo,
          added: step.added ?? true,
        });
      } else if (step.other) {
        list = applyReactionChange(list, {
          message_id: 'm',
          user_id: step.user ?? 'c',
          emoji: step.other,
          added: step.added ?? true,
        });
      }
    }
    expect(reactionsOf(list)).toEqual(expected);
  });
});
