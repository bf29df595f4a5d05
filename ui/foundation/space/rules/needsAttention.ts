import type { Channel } from '../types';

/** Whether a channel has unread messages or mentions the user has not silenced. */
export function needsAttention(
  channel: Pick<Channel, 'notify_level' | 'unread_count' | 'mention_count'>,
): boolean {
  if (channel.notify_level === 'none') return false;
  return channel.unread_count > 0 || (channel.mention_count ?? 0) > 0;
}
