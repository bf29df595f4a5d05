/** A person's role in a space. */
export type Role = 'owner' | 'admin' | 'member' | 'guest';

/** One of the eight space colours. */
export type SpaceColour = 'forest' | 'ocean' | 'plum' | 'rust' | 'teal' | 'rose' | 'slate' | 'gold';

/** A team's shared workspace, as the chat service sends it. */
export interface Space {
  id: string;
  name: string;
  color: SpaceColour | string;
  icon_url: string | null;
  invite_code: string | null;
  share_url: string | null;
  storage_bytes: number;
}

/** A named group of channels. */
export interface Hub {
  id: string;
  name: string;
  visibility: 'public' | 'private';
  description: string | null;
  created_by: string;
}

/** A channel, a private channel or a direct conversation ("dm"). */
export interface Channel {
  id: string;
  name: string | null;
  kind: string;
  hub_id: string | null;
  topic: string | null;
  is_member: boolean;
  hidden: boolean;
  notify_level?: 'all' | 'mentions' | 'none';
  unread_count: number;
  mention_count?: number;
  last_message_at: string | null;
  sort_position: number | null;
  created_by: string;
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

/** A person in a space with their role. */
export interface SpaceMember {
  user: Profile;
  role: Role;
}
