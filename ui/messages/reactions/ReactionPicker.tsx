import * as Popover from '@radix-ui/react-popover';
import { SmilePlus } from 'lucide-react';
import { useState } from 'react';
import { quickReactions } from './reactionRules';

/** The smiley button that opens the quick reactions; choosing one closes it and reacts. */
export function ReactionPicker(props: {
  authorName: string;
  onPick: (emoji: string) => void;
  /** Reports the popover opening and closing (the toolbar stays visible while it is open). */
  onOpenChange?: (open: boolean) => void;
}) {
  const [open, setOpen] = useState(false);
  const change = (next: boolean) => {
    setOpen(next);
    props.onOpenChange?.(next);
  };
  return (
    <Popover.Root open={open} onOpenChange={change}>
      <Popover.Trigger asChild>
        <button
          type="button"
          aria-label={`Add a reaction to ${props.authorName}'s message`}
          className="rounded p-1 text-neutral-700 hover:bg-neutral-100 focus-visible:outline-2 focus-visible:outline-sky-600"
        >
          <SmilePlus size={16} />
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={4}
          className="z-50 rounded-xl border border-neutral-200 bg-white p-2 shadow-lg"
        >
          <div role="group" aria-label="Choose a reaction" className="grid grid-cols-6 gap-1">
            {quickReactions.map((emoji) => (
              <button
                key={emoji}
                type="button"
                aria-label={`React with ${emoji}`}
                onClick={() => {
                  change(false);
                  props.onPick(emoji);
                }}
                className="rounded-md p-1 text-xl hover:bg-neutral-100 focus-visible:outline-2 focus-visible:outline-sky-600"
              >
                {emoji}
              </button>
            ))}
          </div>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
