import type { Channel } from '../space/types';

/** The launcher badge: unread messages in joined, shown, unmuted channels of the open space. */
export function badgeCount(
  channels: readonly Pick<Channel, 'unread_count' | 'is_member' | 'hidden' | 'notify_level'>[],
): number {
  return channels
    .filter((channel) => channel.is_member && !channel.hidden && channel.notify_level !== 'none')
    .reduce((sum, channel) => sum + Math.max(0, channel.unread_count), 0);
}
