// Deciding whether a "notification" event becomes a desktop notification, and with what text.
import { channelLabel } from '../space/rules/channelLabel';
import type { NotificationEvent } from '../space/spaceState';
import type { Channel } from '../space/types';

/** A desktop notification's content. */
export interface DesktopNotice {
  title: string;
  body: string;
}

/**
 * The notification to show for an event, before permission is checked: none while the window
 * has the focus or for a channel of the open space muted with "none"; titled with the channel's
 * label, or "Banterly" for a channel outside the open space.
 */
export function noticeFor(
  event: NotificationEvent,
  context: { focused: boolean; channels: readonly Channel[] },
): DesktopNotice | null {
  if (context.focused) return null;
  const channel = context.channels.find((candidate) => candidate.id === event.channel_id);
  if (channel?.notify_level === 'none') return null;
  return {
    title: channel ? channelLabel(channel) : 'Banterly',
    body: event.kind === 'mention' ? 'You were mentioned' : 'New message',
  };
}

/** The notification permission operations of the shell. */
export interface NotificationPermission {
  /** The page's permission state: "default" while undecided. */
  state: () => Promise<string>;
  /** Whether the notification service already grants permission. */
  isGranted: () => Promise<boolean>;
  /** Asks for permission; resolves "granted" or another state. */
  request: () => Promise<string>;
}

/** Whether notifications may be shown: a decided state answers; undecided asks the service, then requests. */
export async function ensurePermission(permission: NotificationPermission): Promise<boolean> {
  const state = await permission.state();
  if (state !== 'default') return state === 'granted';
  if (await permission.isGranted()) return true;
  return (await permission.request()) === 'granted';
}
