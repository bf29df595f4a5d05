import { createContext } from 'react';
import type { Channel, Hub, Role, Space, SpaceMember } from './types';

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
  /** Reloads the space; never fails the caller. */
  refresh: () => Promise<void>;
}

/** The context behind `SpaceProvider` and `useSpace`. */
export const SpaceContext = createContext<SpaceContextValue | null>(null);
