import type { Message, Reaction, ReactionChange } from '../timeline/types';

/** The quick reactions the picker offers, in order. */
export const quickReactions = [
  '👍',
  '❤️',
  '😂',
  '🎉',
  '😮',
  '😢',
  '🙏',
  '👀',
  '✅',
  '🔥',
  '🚀',
  '💯',
] as const;

/** One chip of the reaction bar: an emoji, how many reacted with it, and whether oneself did. */
export interface ReactionGroup {
  emoji: string;
  count: number;
  mine: boolean;
}

/** Groups reactions by emoji, in order of each emoji's first appearance. */
export function groupReactions(reactions: readonly Reaction[], selfId: string): ReactionGroup[] {
  const groups = new Map<string, ReactionGroup>();
  for (const reaction of reactions) {
    const group = groups.get(reaction.emoji) ?? { emoji: reaction.emoji, count: 0, mine: false };
    group.count += 1;
    group.mine ||= reaction.user_id === selfId;
    groups.set(reaction.emoji, group);
  }
  return [...groups.values()];
}

/** The accessible label of a chip: "👍, 3" and ", including you" when oneself reacted. */
export function reactionChipLabel(group: ReactionGroup): string {
  return `${group.emoji}, ${group.count}${group.mine ? ', including you' : ''}`;
}

/** The change pressing `emoji` makes: adds oneself's reaction, or takes it back when present. */
export function reactionToggle(message: Message, selfId: string, emoji: string): ReactionChange {
  const present = message.message_reaction.some(
    (reaction) => reaction.user_id === selfId && reaction.emoji === emoji,
  );
  return { message_id: message.id, user_id: selfId, emoji, added: !present };
}

/** The change that undoes another. */
export function undoChange(change: ReactionChange): ReactionChange {
  return { ...change, added: !change.added };
}
