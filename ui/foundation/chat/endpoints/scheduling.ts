import type { ChatCalls } from '../ChatApi';
import type { ScheduledMessage } from '../records';
import { list, record } from '../shape';
import { getChecked, postChecked, postIgnoringAnswer, segment } from './call';
import { scheduledShape } from './recordShapes';

// The chat service's calls about scheduled messages.

/** GET /channels/{channelId}/scheduled: the caller's scheduled messages of the channel. */
export async function listScheduled(
  api: ChatCalls,
  channelId: string,
): Promise<ScheduledMessage[]> {
  const path = `/channels/${segment(channelId)}/scheduled`;
  return (await getChecked(api, path, record({ scheduled: list(scheduledShape) }))).scheduled;
}

/** What a schedule carries. */
export interface NewSchedule {
  body: string;
  mentionUserIds: string[];
  /** ISO time. */
  sendAt: string;
  /** The thread root, only in a thread. */
  parentId?: string | null;
}

/** POST /channels/{channelId}/scheduled. */
export async function scheduleMessage(
  api: ChatCalls,
  channelId: string,
  schedule: NewSchedule,
): Promise<ScheduledMessage> {
  const { parentId, ...rest } = schedule;
  const body = parentId ? { ...rest, parentId } : rest;
  const path = `/channels/${segment(channelId)}/scheduled`;
  return (await postChecked(api, path, body, record({ scheduled: scheduledShape }))).scheduled;
}

/** POST /scheduled/{scheduledId}/delete. */
export function deleteScheduled(api: ChatCalls, scheduledId: string): Promise<void> {
  return postIgnoringAnswer(api, `/scheduled/${segment(scheduledId)}/delete`);
}
