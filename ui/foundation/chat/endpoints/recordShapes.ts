import type { Attachment, Message } from '../records';
import type { Invite, NotificationItem, ScheduledMessage } from '../records';
import type { Channel, Hub, Profile, Role, Space, SpaceMember } from '../../space/types';
import { anything, as, bool, list, nullable, num, oneOf, optional, record, text } from '../shape';
import type { Check } from '../shape';

// The checks of the records the chat service sends. Each names the fields the UI relies on;
// the record keeps every other field the service sends.

/** "owner", "admin", "member" or "guest". */
export const roleShape: Check<Role> = oneOf('owner', 'admin', 'member', 'guest');

/** A `Space`. */
export const spaceShape: Check<Space> = as<Space>(
  record({
    id: text,
    name: text,
    color: text,
    icon_url: nullable(text),
    invite_code: optional(text),
    share_url: optional(text),
    storage_bytes: optional(num),
  }),
);

/** A `Hub`. */
export const hubShape: Check<Hub> = as<Hub>(
  record({
    id: text,
    name: text,
    visibility: oneOf('public', 'private'),
    description: optional(text),
  }),
);

/** A `Channel` (also a private channel or a direct conversation). */
export const channelShape: Check<Channel> = as<Channel>(
  record({
    id: text,
    name: nullable(text),
    kind: text,
    hub_id: optional(text),
    topic: optional(text),
    is_member: bool,
    hidden: optional(bool),
    notify_level: optional(oneOf('all', 'mentions', 'none')),
    unread_count: optional(num),
    mention_count: optional(num),
    last_message_at: optional(text),
  }),
);

/** A `Profile`. */
export const profileShape: Check<Profile> = as<Profile>(
  record({
    id: text,
    full_name: optional(text),
    email: optional(text),
    avatar_url: optional(text),
  }),
);

/** A `SpaceMember`: a profile and the person's role in the space. */
export const spaceMemberShape: Check<SpaceMember> = as<SpaceMember>(
  record({ user: profileShape, role: roleShape }),
);

/** An `Attachment`. */
export const attachmentShape: Check<Attachment> = as<Attachment>(
  record({
    id: text,
    channel_id: text,
    filename: text,
    content_type: text,
    size: num,
    width: optional(num),
    height: optional(num),
  }),
);

/** A `Message` with its reactions and attachments (missing lists read as empty). */
export const messageShape: Check<Message> = (value, at) => {
  const checked = record({
    id: text,
    channel_id: text,
    user_id: text,
    body: text,
    parent_id: optional(text),
    reply_count: optional(num),
    created_at: text,
    edited_at: optional(text),
    deleted_at: optional(text),
    message_reaction: optional(list(record({ emoji: text, user_id: text }))),
    message_attachment: optional(list(attachmentShape)),
  })(value, at);
  const defaults: Record<string, unknown> = {
    parent_id: null,
    reply_count: 0,
    last_reply_at: null,
    recent_reply_user_ids: null,
    edited_at: null,
    deleted_at: null,
    client_id: null,
    emphasis: null,
  };
  return {
    ...defaults,
    ...checked,
    message_reaction: checked.message_reaction ?? [],
    message_attachment: checked.message_attachment ?? [],
  } as unknown as Message;
};

/** An object with at least an `id`, for answers whose record the UI reads only the id of. */
export const withId: Check<{ id: string }> = record({ id: text });

/** Any JSON answer; used where the result is ignored. */
export const ignored: Check<unknown> = anything;

/** A `ScheduledMessage`. */
export const scheduledShape: Check<ScheduledMessage> = as<ScheduledMessage>(
  record({
    id: text,
    channel_id: text,
    parent_id: nullable(text),
    in_thread: bool,
    body: text,
    send_at: text,
    failed_reason: nullable(text),
    created_at: text,
  }),
);

/** An `Invite`. */
export const inviteShape: Check<Invite> = as<Invite>(
  record({ id: text, email: text, role: roleShape }),
);

/** A `NotificationItem`. */
export const notificationShape: Check<NotificationItem> = as<NotificationItem>(
  record({
    id: text,
    kind: text,
    created_at: text,
    space_id: text,
    channel_id: text,
    message_id: text,
    body: nullable(text),
  }),
);
