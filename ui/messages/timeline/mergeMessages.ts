import type { Message, MessageDeletion, MessageUpdate, ReactionChange } from './types';

/** Orders messages newest first by their creation time text, keeping ties in their given order. */
export function sortNewestFirst(messages: Message[]): Message[] {
  return messages.sort((a, b) =>
    a.created_at < b.created_at ? 1 : a.created_at > b.created_at ? -1 : 0,
  );
}

/** Adds messages to a list, replacing entries with the same id, and keeps it newest first. */
export function mergeMessages(list: readonly Message[], additions: readonly Message[]): Message[] {
  const byId = new Map<string, Message>();
  for (const message of list) byId.set(message.id, message);
  for (const message of additions) byId.set(message.id, message);
  return sortNewestFirst([...byId.values()]);
}

/** Copies an update over its message, keeping reactions and files when the update carries none. */
export function applyMessageUpdate(list: readonly Message[], update: MessageUpdate): Message[] {
  const index = list.findIndex((message) => message.id === update.id);
  const current = list[index];
  if (!current) return list as Message[];
  const next: Message = {
    ...current,
    ...update,
    message_reaction: update.message_reaction ?? current.message_reaction,
    message_attachment: update.message_attachment ?? current.message_attachment,
  };
  const copy = list.slice();
  copy[index] = next;
  return next.created_at === current.created_at ? copy : sortNewestFirst(copy);
}

/** Turns a message into a tombstone: no text, no reactions, no files. */
export function applyMessageDeletion(
  list: readonly Message[],
  deletion: MessageDeletion,
): Message[] {
  return replaceById(list, deletion.id, (message) => ({
    ...message,
    body: '',
    deleted_at: deletion.deleted_at,
    message_reaction: [],
    message_attachment: [],
  }));
}

/** Adds or removes one person's reaction, keeping at most one per person and emoji. */
export function applyReactionChange(list: readonly Message[], change: ReactionChange): Message[] {
  return replaceById(list, change.message_id, (message) => {
    const same = (r: { user_id: string; emoji: string }) =>
      r.user_id === change.user_id && r.emoji === change.emoji;
    if (!change.added && !message.message_reaction.some(same)) return message;
    const kept = message.message_reaction.filter((r) => !same(r));
    const reactions = change.added
      ? [...kept, { emoji: change.emoji, user_id: change.user_id }]
      : kept;
    return { ...message, message_reaction: reactions };
  });
}

/** Replaces the entry with an id by a changed copy; the list itself is kept when nothing changes. */
function replaceById(
  list: readonly Message[],
  id: string,
  change: (m: Message) => Message,
): Message[] {
  const index = list.findIndex((message) => message.id === id);
  const current = list[index];
  if (!current) return list as Message[];
  const next = change(current);
  if (next === current) return list as Message[];
  const copy = list.slice();
  copy[index] = next;
  return copy;
}
