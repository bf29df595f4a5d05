import type { ChatCalls } from '../ChatApi';
import type { NotifyLevel, Profile } from '../../space/types';
import type { Message } from '../records';
import { bool, list, nullable, record, text } from '../shape';
import { getChecked, postChecked, postIgnoringAnswer, segment } from './call';
import { messageShape, profileShape } from './recordShapes';

// The chat service's calls about one channel: sending, reading marks, its panels and settings.

/** What a send carries besides the channel. */
export interface OutgoingMessage {
  body: string;
  clientId: string;
  /** The thread root, for a reply. */
  parentId?: string | null;
  mentionUserIds: string[];
  attachmentIds: string[];
}

/** POST /channels/{channelId}/messages: stores the message (once per `clientId`) and yields it. */
export async function sendMessage(
  api: ChatCalls,
  channelId: string,
  message: OutgoingMessage,
): Promise<Message> {
  const { parentId, ...rest } = message;
  const body = parentId ? { ...rest, parentId } : rest;
  const path = `/channels/${segment(channelId)}/messages`;
  return (await postChecked(api, path, body, record({ message: messageShape }))).message;
}

/** POST /channels/{channelId}/read: marks the channel read (up to `messageId` when given). */
export function markChannelRead(
  api: ChatCalls,
  channelId: string,
  messageId?: string,
): Promise<void> {
  return postIgnoringAnswer(
    api,
    `/channels/${segment(channelId)}/read`,
    messageId ? { messageId } : {},
  );
}

/** GET /channels/{channelId}/banner: the channel's banner message, or null. */
export async function getBanner(api: ChatCalls, channelId: string): Promise<Message | null> {
  const path = `/channels/${segment(channelId)}/banner`;
  return (await getChecked(api, path, record({ message: nullable(messageShape) }))).message;
}

/** POST /channels/{channelId}/banner/clear. */
export function clearBanner(api: ChatCalls, channelId: string): Promise<void> {
  return postIgnoringAnswer(api, `/channels/${segment(channelId)}/banner/clear`);
}

/** Where a later page of a panel starts: after the last message of the page before. */
export interface PanelCursor {
  createdAt: string;
  messageId: string;
}

/** One page of a channel panel's messages, newest first. */
export interface PanelPage {
  messages: Message[];
  hasMore: boolean;
}

function panelPath(channelId: string, panel: 'highlights' | 'files', cursor?: PanelCursor): string {
  const base = `/channels/${segment(channelId)}/${panel}`;
  if (!cursor) return base;
  return `${base}?before=${encodeURIComponent(cursor.createdAt)}&beforeId=${segment(cursor.messageId)}`;
}

const panelPage = record({ messages: list(messageShape), hasMore: bool });

/** GET /channels/{channelId}/highlights: highlighted messages, a page at a time. */
export function listHighlights(
  api: ChatCalls,
  channelId: string,
  cursor?: PanelCursor,
): Promise<PanelPage> {
  return getChecked(api, panelPath(channelId, 'highlights', cursor), panelPage);
}

/** GET /channels/{channelId}/files: messages that carry files, a page at a time. */
export function listFileMessages(
  api: ChatCalls,
  channelId: string,
  cursor?: PanelCursor,
): Promise<PanelPage> {
  return getChecked(api, panelPath(channelId, 'files', cursor), panelPage);
}

/** POST /channels/{channelId}/topic: sets the topic (trimmed) and yields it as stored. */
export async function setTopic(api: ChatCalls, channelId: string, topic: string): Promise<string> {
  const path = `/channels/${segment(channelId)}/topic`;
  return (await postChecked(api, path, { topic: topic.trim() }, record({ topic: text }))).topic;
}

/** One of the caller's own settings of a channel. */
export type ChannelSetting = { notifyLevel: NotifyLevel } | { hidden: boolean };

/** POST /channels/{channelId}/settings: changes one of the caller's settings of the channel. */
export function changeChannelSetting(
  api: ChatCalls,
  channelId: string,
  setting: ChannelSetting,
): Promise<void> {
  return postIgnoringAnswer(api, `/channels/${segment(channelId)}/settings`, setting);
}

/** POST /channels/{channelId}/leave. */
export function leaveChannel(api: ChatCalls, channelId: string): Promise<void> {
  return postIgnoringAnswer(api, `/channels/${segment(channelId)}/leave`);
}

/** GET /channels/{channelId}/members: the channel's people. */
export async function listChannelMembers(api: ChatCalls, channelId: string): Promise<Profile[]> {
  const path = `/channels/${segment(channelId)}/members`;
  const answer = await getChecked(
    api,
    path,
    record({ members: list(record({ user: profileShape })) }),
  );
  return answer.members.map((member) => member.user);
}

/** POST /channels/{channelId}/members: adds a person of the space. */
export function addChannelMember(api: ChatCalls, channelId: string, userId: string): Promise<void> {
  return postIgnoringAnswer(api, `/channels/${segment(channelId)}/members`, { userId });
}

/** POST /channels/{channelId}/members/{userId}/remove. */
export function removeChannelMember(
  api: ChatCalls,
  channelId: string,
  userId: string,
): Promise<void> {
  return postIgnoringAnswer(
    api,
    `/channels/${segment(channelId)}/members/${segment(userId)}/remove`,
  );
}

/** POST /channels/{channelId}/move: moves the channel to another hub. */
export function moveChannel(api: ChatCalls, channelId: string, hubId: string): Promise<void> {
  return postIgnoringAnswer(api, `/channels/${segment(channelId)}/move`, { hubId });
}
