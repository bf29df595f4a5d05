import type { ChatApi } from '../chat/ChatApi';
import { ChatError } from '../chat/ChatError';
import type { Channel, Hub, Role, Space, SpaceEntry, SpaceMember, SpaceSnapshot } from './types';

/** One entry of `GET /spaces` as the service sends it. */
export interface ServiceSpaceEntry {
  space: Space;
  role: Role;
}

/** Turns the service's `{ space, role }` entries into flat `SpaceEntry` records, dropping malformed ones. */
export function toSpaceEntries(
  entries: readonly ServiceSpaceEntry[] | null | undefined,
): SpaceEntry[] {
  if (!Array.isArray(entries)) return [];
  return entries
    .filter((entry) => typeof entry?.space?.id === 'string')
    .map((entry) => ({ ...entry.space, role: entry.role }));
}

/** Loads the user's spaces with `GET /spaces`. */
export async function loadSpaces(api: ChatApi): Promise<SpaceEntry[]> {
  const answer = await api.get<{ spaces?: ServiceSpaceEntry[] } | null>('/spaces');
  return toSpaceEntries(answer?.spaces);
}

/** Loads a space with its five chat calls in parallel; a 404 for the space means it is gone. */
export async function loadSpace(api: ChatApi, spaceId: string): Promise<SpaceSnapshot | 'gone'> {
  const id = encodeURIComponent(spaceId);
  try {
    const [spaces, hubs, channels, members, notifications] = await Promise.all([
      loadSpaces(api),
      api.get<{ hubs?: Hub[] } | null>(`/spaces/${id}/hubs`),
      api.get<{ channels?: Channel[] } | null>(`/spaces/${id}/channels`),
      api.get<{ members?: SpaceMember[] } | null>(`/spaces/${id}/members`),
      api.get<{ unreadCount?: number } | null>('/notifications'),
    ]);
    return {
      spaces,
      hubs: hubs?.hubs ?? [],
      channels: channels?.channels ?? [],
      members: members?.members ?? [],
      unreadNotifications: notifications?.unreadCount ?? 0,
    };
  } catch (error) {
    if (error instanceof ChatError && error.status === 404) return 'gone';
    throw error;
  }
}
