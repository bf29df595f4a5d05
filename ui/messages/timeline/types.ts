import type { Emphasis } from '../format/parseEmphasis';

/** One person's reaction to a message. */
export interface Reaction {
  emoji: string;
  user_id: string;
}

/** A file stored with a message, as the chat service returns it. */
export interface Attachment {
  id: string;
  message_id: string | null;
  channel_id: string;
  filename: string;
  content_type: string;
  size: number;
  width: number | null;
  height: number | null;
  thumbnail_content_type: string | null;
  thumbnail_size: number | null;
  created_at: string;
}

/** One stored message, as the table read and the chat service return it. */
export interface Message {
  id: string;
  channel_id: string;
  user_id: string;
  body: string;
  emphasis: Emphasis;
  parent_id: string | null;
  reply_count: number;
  last_reply_at: string | null;
  recent_reply_user_ids: string[] | null;
  created_at: string;
  edited_at: string | null;
  deleted_at: string | null;
  client_id: string | null;
  message_reaction: Reaction[];
  message_attachment: Attachment[];
}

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
