import { CornerUpLeft, MessageSquare, Pencil, Trash2 } from 'lucide-react';
import { ReactionPicker } from '../reactions/ReactionPicker';
import type { RowActions } from './actionRules';

/** What the toolbar's buttons do. */
export interface ToolbarHandlers {
  onReact: (emoji: string) => void;
  onReply: () => void;
  onQuote: () => void;
  onEdit: () => void;
  onDelete: () => void;
}

const buttonClass =
  'rounded p-1 text-neutral-700 hover:bg-neutral-100 focus-visible:outline-2 focus-visible:outline-sky-600';

/**
 * The small bar at a row's top right with the row's available actions. The row builds it only
 * while the pointer is over the row, while focus is inside it, or while its reaction popover is
 * open (`onPickerOpenChange` tells the row).
 */
export function MessageToolbar(props: {
  authorName: string;
  actions: RowActions;
  handlers: ToolbarHandlers;
  onPickerOpenChange?: (open: boolean) => void;
}) {
  const { actions, handlers, authorName } = props;
  return (
    <div className="absolute -top-3 right-4 flex gap-0.5 rounded-lg border border-neutral-200 bg-white p-0.5 shadow-sm">
      {actions.react && (
        <ReactionPicker
          authorName={authorName}
          onPick={handlers.onReact}
          onOpenChange={props.onPickerOpenChange}
        />
      )}
      {actions.reply && (
        <button
          type="button"
          aria-label={`Reply to ${authorName}`}
          onClick={handlers.onReply}
          className={buttonClass}
        >
          <MessageSquare size={16} />
        </button>
      )}
      {actions.quote && (
        <button
          type="button"
          aria-label={`Quote ${authorName}`}
          onClick={handlers.onQuote}
          className={buttonClass}
        >
          <CornerUpLeft size={16} />
        </button>
      )}
      {actions.edit && (
        <button
          type="button"
          aria-label="Edit message"
          onClick={handlers.onEdit}
          className={buttonClass}
        >
          <Pencil size={16} />
        </button>
      )}
      {actions.delete && (
        <button
          type="button"
          aria-label="Delete message"
          onClick={handlers.onDelete}
          className={`${buttonClass} text-red-700`}
        >
          <Trash2 size={16} />
        </button>
      )}
    </div>
  );
}
