import type { ChatApi } from '../ChatApi';
import type { Channel, Hub, Role, Space, SpaceMember } from '../../space/types';
import type { Invite } from '../records';
import { list, optional, record, text } from '../shape';
import { getChecked, postChecked, postIgnoringAnswer, segment } from './call';
import {
  channelShape,
  hubShape,
  inviteShape,
  roleShape,
  spaceMemberShape,
  spaceShape,
  withId,
} from './recordShapes';

// The chat service's calls about spaces, their people and invitations.

/** GET /spaces: the caller's spaces, each with the caller's role. */
export async function listSpaces(api: ChatApi): Promise<{ space: Space; role: Role }[]> {
  const answer = await getChecked(
    api,
    '/spaces',
    record({ spaces: list(record({ space: spaceShape, role: roleShape })) }),
  );
  return answer.spaces;
}

/** POST /spaces: creates a space named `name` (trimmed). */
export async function createSpace(api: ChatApi, name: string): Promise<Space> {
  return (await postChecked(api, '/spaces', { name: name.trim() }, record({ space: spaceShape })))
    .space;
}

/** POST /spaces/join: joins the space with this invite code. */
export async function joinSpaceByCode(api: ChatApi, inviteCode: string): Promise<Space> {
  return (await postChecked(api, '/spaces/join', { inviteCode }, record({ space: spaceShape })))
    .space;
}

/** POST /invites/accept: accepts an e-mailed invitation. */
export async function acceptInvite(api: ChatApi, token: string): Promise<Space> {
  return (await postChecked(api, '/invites/accept', { token }, record({ space: spaceShape })))
    .space;
}

/** GET /spaces/{spaceId}/hubs. */
export async function listHubs(api: ChatApi, spaceId: string): Promise<Hub[]> {
  return (
    await getChecked(api, `/spaces/${segment(spaceId)}/hubs`, record({ hubs: list(hubShape) }))
  ).hubs;
}

/** GET /spaces/{spaceId}/channels: every channel and conversation the caller sees. */
export async function listChannels(api: ChatApi, spaceId: string): Promise<Channel[]> {
  const path = `/spaces/${segment(spaceId)}/channels`;
  return (await getChecked(api, path, record({ channels: list(channelShape) }))).channels;
}

/** GET /spaces/{spaceId}/members. */
export async function listMembers(api: ChatApi, spaceId: string): Promise<SpaceMember[]> {
  const path = `/spaces/${segment(spaceId)}/members`;
  return (await getChecked(api, path, record({ members: list(spaceMemberShape) }))).members;
}

/** POST /spaces/{spaceId}/channel-order: one hub's channels in their new order. */
export function setChannelOrder(
  api: ChatApi,
  spaceId: string,
  channelIds: string[],
): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/channel-order`, { channelIds });
}

/** POST /spaces/{spaceId}/profiles: names of up to 100 people. */
export async function loadProfiles(
  api: ChatApi,
  spaceId: string,
  userIds: string[],
): Promise<{ id: string; full_name: string | undefined }[]> {
  const answer = await postChecked(
    api,
    `/spaces/${segment(spaceId)}/profiles`,
    { userIds },
    record({ profiles: list(record({ id: text, full_name: optional(text) })) }),
  );
  return answer.profiles;
}

/** What a new channel is made of. */
export interface NewChannel {
  hubId: string;
  name: string;
  topic?: string;
  isPrivate: boolean;
}

/** POST /spaces/{spaceId}/channels: creates a channel and yields its id. */
export async function createChannel(
  api: ChatApi,
  spaceId: string,
  channel: NewChannel,
): Promise<string> {
  const topic = channel.topic?.trim();
  const body = {
    hubId: channel.hubId,
    name: channel.name,
    isPrivate: channel.isPrivate,
    ...(topic ? { topic } : {}),
  };
  const path = `/spaces/${segment(spaceId)}/channels`;
  return (await postChecked(api, path, body, record({ channel: withId }))).channel.id;
}

/** POST /spaces/{spaceId}/dms: the direct conversation with `userId`, made when there is none yet. */
export async function openDm(api: ChatApi, spaceId: string, userId: string): Promise<string> {
  const path = `/spaces/${segment(spaceId)}/dms`;
  return (await postChecked(api, path, { userId }, record({ channel: withId }))).channel.id;
}

/** POST /spaces/{spaceId}/rename. */
export function renameSpace(api: ChatApi, spaceId: string, name: string): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/rename`, { name: name.trim() });
}

/** POST /spaces/{spaceId}/icon: a JPEG data URL, or null to remove the icon. */
export function setSpaceIcon(api: ChatApi, spaceId: string, dataUrl: string | null): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/icon`, { dataUrl });
}

/** POST /spaces/{spaceId}/color: one of the eight space colours. */
export function setSpaceColour(api: ChatApi, spaceId: string, color: string): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/color`, { color });
}

/** POST /spaces/{spaceId}/leave. */
export function leaveSpace(api: ChatApi, spaceId: string): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/leave`);
}

/** POST /spaces/{spaceId}/delete. */
export function deleteSpace(api: ChatApi, spaceId: string): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/delete`);
}

/** POST /spaces/{spaceId}/invite-code/rotate: a new invite link and code. */
export function rotateInviteCode(api: ChatApi, spaceId: string): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/invite-code/rotate`);
}

/** GET /spaces/{spaceId}/invites: the pending e-mail invitations. */
export async function listInvites(api: ChatApi, spaceId: string): Promise<Invite[]> {
  const path = `/spaces/${segment(spaceId)}/invites`;
  return (await getChecked(api, path, record({ invites: list(inviteShape) }))).invites;
}

/** POST /spaces/{spaceId}/invites: invites an address as "member" or "admin". */
export function inviteByEmail(
  api: ChatApi,
  spaceId: string,
  email: string,
  role: 'member' | 'admin',
): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/invites`, { email, role });
}

/** POST /invites/{inviteId}/revoke. */
export function revokeInvite(api: ChatApi, inviteId: string): Promise<void> {
  return postIgnoringAnswer(api, `/invites/${segment(inviteId)}/revoke`);
}

/** POST /spaces/{spaceId}/members/{userId}/role. */
export function setMemberRole(
  api: ChatApi,
  spaceId: string,
  userId: string,
  role: 'owner' | 'admin' | 'member',
): Promise<void> {
  const path = `/spaces/${segment(spaceId)}/members/${segment(userId)}/role`;
  return postIgnoringAnswer(api, path, { role });
}

/** POST /spaces/{spaceId}/members/{userId}/remove. */
export function removeMember(api: ChatApi, spaceId: string, userId: string): Promise<void> {
  return postIgnoringAnswer(api, `/spaces/${segment(spaceId)}/members/${segment(userId)}/remove`);
}
