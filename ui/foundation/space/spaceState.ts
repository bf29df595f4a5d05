// The space context's data and the pure steps that change it: snapshots and realtime events.
import type { Channel, Hub, Role, Space, SpaceEntry, SpaceMember, SpaceSnapshot } from './types';

/** What `SpaceProvider` holds for one space. */
export interface SpaceState {
  space: Space | null;
  mySpaces: SpaceEntry[];
  role: Role | null;
  hubs: Hub[];
  channels: Channel[];
  members: SpaceMember[];
  unreadNotifications: number;
  loading: boolean;
  error: string | null;
  gone: boolean;
}

/** The state before anything is known: loading, empty. */
export function emptySpaceState(mySpaces: SpaceEntry[] = []): SpaceState {
  return {
    space: null,
    mySpaces,
    role: null,
    hubs: [],
    channels: [],
    members: [],
    unreadNotifications: 0,
    loading: true,
    error: null,
    gone: false,
  };
}

/** Replaces the state's data with a snapshot's; the space and role come from its entry, gone when it has none. */
export function applySnapshot(
  state: SpaceState,
  snapshot: SpaceSnapshot,
  spaceId: string,
): SpaceState {
  const entry = snapshot.spaces.find((candidate) => candidate.id === spaceId);
  const space: Space | null = entry ? withoutRole(entry) : null;
  return {
    ...state,
    space,
    role: entry?.role ?? null,
    mySpaces: snapshot.spaces,
    gone: !entry,
    hubs: snapshot.hubs,
    channels: snapshot.channels,
    members: snapshot.members,
    unreadNotifications: snapshot.unreadNotifications,
    loading: false,
  };
}

/** The payload of an "activity" event: a new message somewhere. */
export interface ActivityEvent {
  channel_id: string;
  user_id: string;
  created_at: string;
}

/** The payload of a "notification" event. */
export interface NotificationEvent {
  channel_id: string;
  kind: string;
}

/** The payload of a "membership.removed" event. */
export interface RemovalEvent {
  space_id?: string | null;
  scope: string;
  channel_id?: string | null;
}

/** Reads an "activity" payload, or null when it lacks its texts. */
export function readActivity(payload: unknown): ActivityEvent | null {
  const p = record(payload);
  if (!p || !text(p.channel_id) || !text(p.user_id) || !text(p.created_at)) return null;
  return { channel_id: p.channel_id, user_id: p.user_id, created_at: p.created_at };
}

/** Reads a "notification" payload, or null when it lacks a channel. */
export function readNotification(payload: unknown): NotificationEvent | null {
  const p = record(payload);
  if (!p || !text(p.channel_id)) return null;
  return { channel_id: p.channel_id, kind: typeof p.kind === 'string' ? p.kind : '' };
}

/** Reads the unread count of a "notification.read" payload, or null when it has none. */
export function readUnreadCount(payload: unknown): number | null {
  const count = record(payload)?.unreadCount;
  return typeof count === 'number' && Number.isInteger(count) && count >= 0 ? count : null;
}

/** Reads a "membership.removed" payload, or null when it has no scope. */
export function readRemoval(payload: unknown): RemovalEvent | null {
  const p = record(payload);
  if (!p || !text(p.scope)) return null;
  return {
    scope: p.scope,
    space_id: text(p.space_id) ? p.space_id : null,
    channel_id: text(p.channel_id) ? p.channel_id : null,
  };
}

/** Who is looking: the signed-in user and the channel whose timeline is being read. */
export interface Reader {
  userId: string | null;
  readingChannelId: string | null;
}

/**
 * Applies a new message: moves `last_message_at`, counts it unread where the user is a member
 * and not reading, and brings a hidden conversation back. `reload` asks for a debounced reload
 * when the author is someone the members list does not know yet.
 */
export function applyActivity(
  state: SpaceState,
  event: ActivityEvent,
  reader: Reader,
): { state: SpaceState; reload: boolean } {
  const channel = state.channels.find((candidate) => candidate.id === event.channel_id);
  if (!channel) return { state, reload: false };
  const reload = !state.members.some((member) => member.user.id === event.user_id);
  const counts =
    channel.is_member && event.user_id !== reader.userId && channel.id !== reader.readingChannelId;
  const next: Channel = {
    ...channel,
    last_message_at: event.created_at,
    unread_count: channel.unread_count + (counts ? 1 : 0),
    hidden: channel.kind === 'dm' ? false : channel.hidden,
  };
  return { state: replaceChannel(state, next), reload };
}

/** Counts a notification unless its channel is being read; a mention also raises that channel's mentions. */
export function applyNotification(
  state: SpaceState,
  event: NotificationEvent,
  readingChannelId: string | null,
): SpaceState {
  if (event.channel_id === readingChannelId) return state;
  const counted = { ...state, unreadNotifications: state.unreadNotifications + 1 };
  if (event.kind !== 'mention') return counted;
  const channel = state.channels.find((candidate) => candidate.id === event.channel_id);
  if (!channel) return counted;
  return replaceChannel(counted, { ...channel, mention_count: (channel.mention_count ?? 0) + 1 });
}

/**
 * Applies a removal: ignored (null) when it names another space; scope "space" marks the space
 * gone, scope "channel" drops that channel. The caller restarts realtime and reloads after it.
 */
export function applyRemoval(
  state: SpaceState,
  event: RemovalEvent,
  spaceId: string,
): SpaceState | null {
  if (event.space_id && event.space_id !== spaceId) return null;
  if (event.scope === 'space') return { ...state, gone: true };
  if (event.scope === 'channel' && event.channel_id) {
    return {
      ...state,
      channels: state.channels.filter((channel) => channel.id !== event.channel_id),
    };
  }
  return state;
}

/** Changes some fields of one channel locally; unknown ids change nothing. */
export function patchChannel(
  state: SpaceState,
  channelId: string,
  fields: Partial<Channel>,
): SpaceState {
  const channel = state.channels.find((candidate) => candidate.id === channelId);
  if (!channel) return state;
  return replaceChannel(state, { ...channel, ...fields, id: channel.id });
}

function withoutRole(entry: SpaceEntry): Space {
  const space: Partial<SpaceEntry> = { ...entry };
  delete space.role;
  return space as Space;
}

function replaceChannel(state: SpaceState, next: Channel): SpaceState {
  return {
    ...state,
    channels: state.channels.map((channel) => (channel.id === next.id ? next : channel)),
  };
}

function record(value: unknown): Record<string, unknown> | null {
  return typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : null;
}

function text(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

/** The cache reads the provider's first state needs. */
export interface CachedReads {
  snapshot: SpaceSnapshot | undefined;
  spaces: SpaceEntry[] | undefined;
}

/** The first state: a cached snapshot gives everything at once; otherwise loading, with the cached spaces list if any. */
export function initialSpaceState(cached: CachedReads, spaceId: string): SpaceState {
  if (cached.snapshot) return applySnapshot(emptySpaceState(), cached.snapshot, spaceId);
  return emptySpaceState(cached.spaces ?? []);
}
