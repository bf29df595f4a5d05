import type { ChatApi } from '../chat/ChatApi';
import { ChatError } from '../chat/ChatError';
import type { Channel, Hub, Role, Space, SpaceMember } from './types';

/** One space's data as the chat service returns it. */
export interface LoadedSpace {
  spaces: { space: Space; role: Role }[];
  hubs: Hub[];
  channels: Channel[];
  members: SpaceMember[];
  unreadNotifications: number;
}

/** Loads a space with its five chat calls in parallel; a 404 for the space means it is gone. */
export async function loadSpace(api: ChatApi, spaceId: string): Promise<LoadedSpace | 'gone'> {
  const id = encodeURIComponent(spaceId);
  try {
    const [spaces, hubs, channels, members, notifications] = await Promise.all([
      api.get<{ spaces?: { space: Space; role: Role }[] }>('/spaces'),
      api.get<{ hubs?: Hub[] }>(`/spaces/${id}/hubs`),
      api.get<{ channels?: Channel[] }>(`/spaces/${id}/channels`),
      api.get<{ members?: SpaceMember[] }>(`/spaces/${id}/members`),
      api.get<{ unreadCount?: number }>('/notifications'),
    ]);
    return {
      spaces: spaces?.spaces ?? [],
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
