import type { Role } from '../../foundation/space/types';
import type { Message } from '../timeline/types';

/** What the conversation view offers around its rows. */
export interface ViewAbilities {
  canReact: boolean;
  /** The view opens threads (the channel timeline does, a thread does not). */
  opensThreads: boolean;
  hasComposer: boolean;
}

/** Who looks at the row, and the roles in the space. */
export interface Viewer {
  selfId: string;
  selfRole: Role | null;
  /** The space role of a person, or null when they are not (or no longer) a member. */
  roleOf: (userId: string) => Role | null;
}

/** The actions one row offers. */
export interface RowActions {
  react: boolean;
  reply: boolean;
  quote: boolean;
  edit: boolean;
  delete: boolean;
}

/** Whether the viewer may delete a message: their own, or as a manager one not written by an owner. */
export function canDeleteMessage(message: Message, viewer: Viewer): boolean {
  if (message.user_id === viewer.selfId) return true;
  if (viewer.selfRole === 'owner') return true;
  return viewer.selfRole === 'admin' && viewer.roleOf(message.user_id) !== 'owner';
}

/** Whether the viewer may edit a message: their own, with text (files alone can't be edited). */
export function canEditMessage(message: Message, viewer: Viewer, hasComposer: boolean): boolean {
  return hasComposer && message.user_id === viewer.selfId && message.body !== '';
}

/** The actions a stored message offers in a view; a deleted message offers none. */
export function rowActions(message: Message, viewer: Viewer, view: ViewAbilities): RowActions {
  if (message.deleted_at !== null) {
    return { react: false, reply: false, quote: false, edit: false, delete: false };
  }
  return {
    react: view.canReact,
    reply: view.opensThreads,
    quote: view.hasComposer,
    edit: canEditMessage(message, viewer, view.hasComposer),
    delete: canDeleteMessage(message, viewer),
  };
}

/** Whether a row offers any action at all (and so shows its toolbar). */
export function offersAny(actions: RowActions): boolean {
  return actions.react || actions.reply || actions.quote || actions.edit || actions.delete;
}
