export type { Reaction, Attachment, Message } from '../../foundation/chat/records';
import type { Attachment, Message } from '../../foundation/chat/records';

/** A message typed here and not yet confirmed by the chat service. */
export interface PendingMessage {
  body: string;
  mentionUserIds: string[];
  attachments: Attachment[];
  clientId: string;
  tempId: string;
  parentId: string | null;
  status: 'sending' | 'failed';
  created_at: string;
}

/** What the composer hands over to be sent. */
export interface MessageDraft {
  body: string;
  mentionUserIds: string[];
  attachments: Attachment[];
}

/** A change to a stored message; fields it leaves out stay as they are. */
export type MessageUpdate = Partial<Message> & Pick<Message, 'id'>;

/** A message's deletion, as the realtime feed reports it. */
export interface MessageDeletion {
  id: string;
  deleted_at: string;
}

/** A reaction added or taken away. */
export interface ReactionChange {
  message_id: string;
  user_id: string;
  emoji: string;
  added: boolean;
}

/** One row of a conversation list: a message waiting to be sent, or a stored one. */
export type TimelineRow =
  | { kind: 'pending'; key: string; item: PendingMessage }
  | { kind: 'sent'; key: string; message: Message };

/** The columns a timeline reads from the message table, in order. */
export const messageColumns =
  'id, channel_id, user_id, body, emphasis, parent_id, reply_count, last_reply_at, recent_reply_user_ids, created_at, edited_at, deleted_at, client_id, message_reaction(emoji,user_id), message_attachment(id,message_id,channel_id,filename,content_type,size,width,height,thumbnail_content_type,thumbnail_size,created_at)';
