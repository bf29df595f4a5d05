// The space records as the chat service sends them; keys keep the service's snake case.

/** The eight colours a space can have, in the order `colourForName` indexes them. */
export type SpaceColour = 'forest' | 'ocean' | 'plum' | 'rust' | 'teal' | 'rose' | 'slate' | 'gold';

/** A person's role in a space; "owner" and "admin" manage it. */
export type Role = 'owner' | 'admin' | 'member' | 'guest';

/** A team's shared workspace. */
export interface Space {
  id: string;
  name: string;
  color: SpaceColour;
  icon_url: string | null;
  invite_code: string | null;
  share_url: string | null;
  storage_bytes: number;
}

/** One entry of the user's spaces list: the space and the signed-in user's role in it. */
export interface SpaceEntry extends Space {
  role: Role;
}

/** A named group of channels. */
export interface Hub {
  id: string;
  name: string;
  visibility: 'public' | 'private';
  description: string | null;
  created_by: string;
}

/** The user's notification setting for a channel. */
export type NotifyLevel = 'all' | 'mentions' | 'none';

/** A channel, a private channel (`kind` "private") or a direct conversation (`kind` "dm"). */
export interface Channel {
  id: string;
  name: string | null;
  /** "dm", "private", or any other value for a public channel. */
  kind: string;
  hub_id: string | null;
  topic: string | null;
  is_member: boolean;
  hidden: boolean;
  /** Missing means "all". */
  notify_level?: NotifyLevel;
  unread_count: number;
  /** Missing means 0. */
  mention_count?: number;
  last_message_at: string | null;
  sort_position: number | null;
  created_by: string;
  /** Conversations only: the other person. */
  dm_user_id?: string;
  dm_user_name?: string | null;
  dm_user_email?: string | null;
  dm_user_avatar_url?: string | null;
}

/** A person as other people see them. */
export interface Profile {
  id: string;
  full_name: string | null;
  email: string | null;
  avatar_url: string | null;
}

/** A person in a space with their role there. */
export interface SpaceMember {
  user: Profile;
  role: Role;
}

/** Everything one space's screens need, as cached between starts and space switches. */
export interface SpaceSnapshot {
  spaces: SpaceEntry[];
  hubs: Hub[];
  channels: Channel[];
  members: SpaceMember[];
  unreadNotifications: number;
}
