import { createContext } from 'react';
import type { Channel, Hub, Role, Space, SpaceMember } from './types';

/** A new unread count, or a change of the current one. */
export type CountUpdate = number | ((current: number) => number);

/** What the screens of one space read from `SpaceProvider`. */
export interface SpaceContextValue {
  spaceId: string;
  /** The open space, or null until it is known. */
  space: Space | null;
  /** Every space of the user, in the service's order. */
  mySpaces: Space[];
  /** The user's role in the open space, or null until known. */
  role: Role | null;
  hubs: Hub[];
  channels: Channel[];
  members: SpaceMember[];
  loading: boolean;
  /** The last load's failure text, or null. */
  error: string | null;
  /** True once the user was removed from the space or it was deleted. */
  gone: boolean;
  unreadNotifications: number;
  /** Sets the unread notification count (the bell). */
  setUnreadNotifications: (next: CountUpdate) => void;
  /** Reloads the space and returns when the reload has finished; never fails the caller. */
  refresh: () => Promise<void>;
  /** Names the channel whose timeline is on screen and being read, or null. */
  setReadingChannel: (channelId: string | null) => void;
  /** Marks a channel read locally: no unread messages or mentions. */
  markChannelRead: (channelId: string) => void;
  /** Changes some fields of a channel locally, without a call. */
  patchChannel: (channelId: string, fields: Partial<Channel>) => void;
}

/** The context behind `SpaceProvider` and `useSpace`. */
export const SpaceContext = createContext<SpaceContextValue | null>(null);
