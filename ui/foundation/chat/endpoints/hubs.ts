import type { ChatApi } from '../ChatApi';
import type { Profile, Role } from '../../space/types';
import { list, record } from '../shape';
import { getChecked, postIgnoringAnswer, segment } from './call';
import { profileShape, roleShape } from './recordShapes';

// The chat service's calls about hubs.

/** What a hub is made of, on creation and on change. */
export interface HubFields {
  name: string;
  visibility: 'public' | 'private';
  description: string | null;
}

/** POST /spaces/{spaceId}/hubs. */
export function createHub(api: ChatApi, spaceId: string, hub: HubFields): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/hubs`, { ...hub });
}

/** POST /spaces/{spaceId}/hubs/{hubId}/update. */
export function updateHub(
  api: ChatApi,
  spaceId: string,
  hubId: string,
  hub: HubFields,
): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/hubs/${segment(hubId)}/update`, {
    ...hub,
  });
}

/** POST /spaces/{spaceId}/hubs/{hubId}/delete. */
export function deleteHub(api: ChatApi, spaceId: string, hubId: string): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/hubs/${segment(hubId)}/delete`);
}

/** GET /spaces/{spaceId}/hubs/{hubId}/members: the hub's people with their space roles. */
export async function listHubMembers(
  api: ChatApi,
  spaceId: string,
  hubId: string,
): Promise<{ user: Profile; role: Role }[]> {
  const path = `/spaces/${segment(spaceId)}/hubs/${segment(hubId)}/members`;
  return (
    await getChecked(
      api,
      path,
      record({ members: list(record({ user: profileShape, role: roleShape })) }),
    )
  ).members;
}

/** POST /spaces/{spaceId}/hubs/{hubId}/members: adds a person of the space to the hub. */
export function addHubMember(
  api: ChatApi,
  spaceId: string,
  hubId: string,
  userId: string,
): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/hubs/${segment(hubId)}/members`, {
    userId,
  });
}

/** POST /spaces/{spaceId}/hubs/{hubId}/members/{userId}/remove (the caller's own id leaves the hub). */
export function removeHubMember(
  api: ChatApi,
  spaceId: string,
  hubId: string,
  userId: string,
): Promise<void> {
  const path = `/spaces/${segment(spaceId)}/hubs/${segment(hubId)}/members/${segment(userId)}/remove`;
  return postIgnoringAnswer(api, path);
}

/** POST /spaces/{spaceId}/hubs/{hubId}/guests: invites a guest by e-mail (trimmed). */
export function inviteHubGuest(
  api: ChatApi,
  spaceId: string,
  hubId: string,
  email: string,
): Promise<void> {
  const path = `/spaces/${segment(spaceId)}/hubs/${segment(hubId)}/guests`;
  return postIgnoringAnswer(api, path, { email: email.trim() });
}
