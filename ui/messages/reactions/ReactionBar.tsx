import type { Reaction } from '../timeline/types';
import { groupReactions, reactionChipLabel } from './reactionRules';

/** The reaction chips under a message: each emoji with its count, tinted where oneself reacted. */
export function ReactionBar(props: {
  reactions: readonly Reaction[];
  selfId: string;
  /** Toggles oneself's reaction; absent where reacting is not allowed. */
  onToggle?: (emoji: string) => void;
}) {
  const groups = groupReactions(props.reactions, props.selfId);
  if (groups.length === 0) return null;
  return (
    <div className="mt-1 flex flex-wrap gap-1">
      {groups.map((group) => (
        <button
          key={group.emoji}
          type="button"
          aria-label={reactionChipLabel(group)}
          aria-pressed={group.mine}
          disabled={!props.onToggle}
          onClick={() => props.onToggle?.(group.emoji)}
          className={[
            'flex items-center gap-1 rounded-full border px-2 py-0.5 text-sm',
            group.mine
              ? 'border-sky-400 bg-sky-50 text-sky-900'
              : 'border-neutral-200 bg-white hover:border-neutral-400',
            'focus-visible:outline-2 focus-visible:outline-sky-600 disabled:opacity-70',
          ].join(' ')}
        >
          <span aria-hidden>{group.emoji}</span>
          <span aria-hidden className="text-xs font-semibold">
            {group.count}
          </span>
        </button>
      ))}
    </div>
  );
}
