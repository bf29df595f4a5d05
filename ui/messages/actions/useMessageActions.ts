import { useCallback, useState } from 'react';
import {
  deleteMessage,
  editMessage,
  toggleReaction,
} from '../../foundation/chat/endpoints/messages';
import { errorMessage } from '../../foundation/chat/errorMessage';
import {
  applyMessageDeletion,
  applyMessageUpdate,
  applyReactionChange,
} from '../timeline/mergeMessages';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import type { Message } from '../timeline/types';
import { reactionToggle, undoChange } from '../reactions/reactionRules';

/** The reaction, edit and delete calls of a conversation, applied to its list at once. */
export interface MessageActions {
  toggleReaction: (message: Message, emoji: string) => void;
  /** Saves an edit; true on success. */
  edit: (message: Message, body: string, mentionUserIds: string[]) => Promise<boolean>;
  /** Deletes a message; throws the failure for the confirmation dialog to show. */
  remove: (message: Message) => Promise<void>;
  /** The notice of the last failed action, cleared by the next action. */
  error: string | null;
  setError: (error: string | null) => void;
}

/**
 * Reactions change the list before the call and are undone when it fails; an edit or a deletion
 * changes it once the service agrees. `patch` is the conversation's list patcher.
 */
export function useMessageActions(
  selfId: string,
  patch: (change: (list: Message[]) => Message[]) => void,
): MessageActions {
  const { chat } = useTimelineServices();
  const [error, setError] = useState<string | null>(null);

  const toggle = useCallback(
    (message: Message, emoji: string) => {
      const change = reactionToggle(message, selfId, emoji);
      patch((list) => applyReactionChange(list, change));
      setError(null);
      toggleReaction(chat, message.id, emoji).catch((thrown: unknown) => {
        patch((list) => applyReactionChange(list, undoChange(change)));
        setError(errorMessage(thrown));
      });
    },
    [chat, selfId, patch],
  );

  const edit = useCallback(
    async (message: Message, body: string, mentionUserIds: string[]) => {
      setError(null);
      try {
        const saved = await editMessage(chat, message.id, body, mentionUserIds);
        const editedAt = saved.edited_at ?? new Date().toISOString();
        patch((list) =>
          applyMessageUpdate(list, { id: message.id, body: saved.body, edited_at: editedAt }),
        );
        return true;
      } catch (thrown) {
        setError(errorMessage(thrown));
        return false;
      }
    },
    [chat, patch],
  );

  const remove = useCallback(
    async (message: Message) => {
      await deleteMessage(chat, message.id);
      const deletedAt = new Date().toISOString();
      patch((list) => applyMessageDeletion(list, { id: message.id, deleted_at: deletedAt }));
    },
    [chat, patch],
  );

  return { toggleReaction: toggle, edit, remove, error, setError };
}
