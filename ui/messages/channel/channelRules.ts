import { isConversation, isPrivateChannel } from '../../foundation/space/rules/channelKind';
import { isAdministrative } from '../../foundation/space/rules/roles';
import type { Channel, Hub, NotifyLevel, Role } from '../../foundation/space/types';

// The channel screen's rules: its subtitle, the notification levels, and who may do what.

/** The line under the channel's name: where a private channel lives, else its topic or hub. */
export function channelSubtitle(
  channel: Pick<Channel, 'kind' | 'topic' | 'hub_id'>,
  hubs: readonly Pick<Hub, 'id' | 'name'>[],
): string | null {
  const hubName = hubs.find((hub) => hub.id === channel.hub_id)?.name ?? null;
  if (isPrivateChannel(channel) && hubName !== null) return `Private channel in ${hubName}`;
  const topic = channel.topic?.trim();
  return topic ? topic : hubName;
}

/** The three notification levels, in the order they are offered, with their labels and hints. */
export const notifyLevels: readonly { value: NotifyLevel; label: string; hint: string }[] = [
  { value: 'all', label: 'All messages', hint: 'Everything shows as unread' },
  { value: 'mentions', label: 'Mentions only', hint: "Only notify when you're named" },
  { value: 'none', label: 'Mute', hint: 'No notifications or badge' },
];

/** A channel's level; a channel without one counts as "all". */
export function notifyLevelOf(channel: Pick<Channel, 'notify_level'>): NotifyLevel {
  return channel.notify_level ?? 'all';
}

/** The hint under the "Hide from my list" switch. */
export function hideHint(channel: Pick<Channel, 'kind'>): string {
  return isConversation(channel)
    ? 'It comes back when someone sends a new message.'
    : 'Bring it back from Settings.';
}

/** The text of the leave confirmation. */
export function leaveText(channel: Pick<Channel, 'kind'>): string {
  return isPrivateChannel(channel)
    ? "You'll need someone to add you back to see it again."
    : 'You can join again at any time.';
}

/** Who is asking, and about whom, for the removal rule. */
export interface RemovalQuestion {
  channel: Pick<Channel, 'kind' | 'created_by' | 'is_member'>;
  selfId: string;
  selfRole: Role | null;
  memberId: string;
  memberRole: Role | null;
}

/**
 * Whether the current user may remove a member from the channel: only in private channels,
 * never oneself, only as a member of the channel, and only when both have a role in the space.
 * Owners are removed only by owners; others by owners and admins, or by the member who created
 * the channel. Guests never may.
 */
export function mayRemoveMember(question: RemovalQuestion): boolean {
  const { channel, selfId, selfRole, memberId, memberRole } = question;
  if (!isPrivateChannel(channel) || memberId === selfId || !channel.is_member) return false;
  if (selfRole === null || memberRole === null) return false;
  if (memberRole === 'owner') return selfRole === 'owner';
  if (isAdministrative(selfRole)) return true;
  return selfRole === 'member' && channel.created_by === selfId;
}

/** Whether the current user sees "Take the banner down": its author, the channel's creator, managers. */
export function mayTakeBannerDown(options: {
  bannerAuthorId: string;
  channel: Pick<Channel, 'created_by'>;
  selfId: string;
  selfRole: Role | null;
}): boolean {
  return (
    options.bannerAuthorId === options.selfId ||
    options.channel.created_by === options.selfId ||
    isAdministrative(options.selfRole)
  );
}

/** The age of a moment as "just now", "5m ago", "3h ago", "2d ago", "4w ago" or "1y ago". */
export function relativeAge(time: string, now: number): string {
  const seconds = Math.max(0, Math.floor((now - Date.parse(time)) / 1000));
  if (!Number.isFinite(seconds) || seconds < 60) return 'just now';
  const steps: [bound: number, unit: number, suffix: string][] = [
    [3600, 60, 'm'],
    [86400, 3600, 'h'],
    [604800, 86400, 'd'],
    [31536000, 604800, 'w'],
  ];
  const [, unit, suffix] = steps.find(([bound]) => seconds < bound) ?? [0, 31536000, 'y'];
  return `${Math.floor(seconds / unit)}${suffix} ago`;
}
