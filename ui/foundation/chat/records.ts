// The records the chat service and the message table send, shared by every screen. Keys keep the
// service's snake case.

/** How a message is marked: a highlight ("!"), the channel's banner ("!!") or neither. */
export type Emphasis = null | 'highlight' | 'banner';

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

/** A message the person scheduled for later, as the chat service lists it. */
export interface ScheduledMessage {
  id: string;
  channel_id: string;
  parent_id: string | null;
  in_thread: boolean;
  body: string;
  emphasis: Emphasis;
  send_at: string;
  failed_reason: string | null;
  created_at: string;
}

/** A pending e-mail invitation to a space. */
export interface Invite {
  id: string;
  email: string;
  role: 'owner' | 'admin' | 'member' | 'guest';
}

/** One entry of the inbox: a mention or a direct message. */
export interface NotificationItem {
  id: string;
  /** "dm" for a direct message; anything else is shown as a mention. */
  kind: string;
  read_at?: string | null;
  created_at: string;
  space_id: string;
  space_name: string;
  space_color: string;
  channel_id: string;
  channel_name: string | null;
  channel_kind: string;
  message_id: string;
  parent_id?: string | null;
  author_name?: string | null;
  author_avatar_url?: string | null;
  body: string | null;
}

/** One row of the message search's answer. */
export interface SearchHit {
  id: string;
  conversation_id: string;
  conversation_name?: string | null;
  /** The thread root's id when the message is a reply. */
  parent_id?: string | null;
  user_id: string;
  sender_name?: string | null;
  created_at: string;
  /** Names of the message's files that matched. */
  matched_files: string[];
  /** The text with every matching stretch between U+E000 and U+E001. */
  highlighted: string;
  /** Continues the search after this row. */
  next_cursor: string;
}
