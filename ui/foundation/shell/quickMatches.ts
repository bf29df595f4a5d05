import { isConversation } from '../space/rules/channelKind';
import { channelLabel } from '../space/rules/channelLabel';
import { displayName } from '../space/rules/displayName';
import { needsAttention } from '../space/rules/needsAttention';
import type { Channel, Profile, SpaceMember } from '../space/types';

// The top-bar box's matches as one types, computed locally from the open space.

/** One quick match: a channel (or direct conversation) to open, or a person to start talking to. */
export type QuickMatch =
  | { kind: 'channel'; id: string; label: string; channel: Channel }
  | { kind: 'person'; id: string; label: string; person: Profile };

/** How many matches the box lists at most. */
export const quickMatchLimit = 6;

/** Newest `last_message_at` first; a missing time counts as oldest. */
function byLastMessage(a: Channel, b: Channel): number {
  const [x, y] = [a.last_message_at ?? '', b.last_message_at ?? ''];
  return x === y ? 0 : x < y ? 1 : -1;
}

/**
 * The channels and people whose names contain the text: channels first (those needing attention,
 * then the most recently active), people after, names starting with the text moved to the front.
 */
export function quickMatches(
  text: string,
  channels: readonly Channel[],
  members: readonly SpaceMember[],
  meId: string | null,
): QuickMatch[] {
  const wanted = text.trim().toLowerCase();
  if (wanted === '') return [];
  const ordered = [...channels].sort(
    (a, b) => Number(needsAttention(b)) - Number(needsAttention(a)) || byLastMessage(a, b),
  );
  const channelEntries: QuickMatch[] = ordered
    .map((channel) => ({
      kind: 'channel' as const,
      id: channel.id,
      label: channelLabel(channel),
      channel,
    }))
    .filter((entry) => entry.label.toLowerCase().includes(wanted));
  const talkedTo = new Set(channels.filter(isConversation).map((c) => c.dm_user_id));
  const personEntries: QuickMatch[] = members
    .filter((m) => m.user.id !== meId && !talkedTo.has(m.user.id))
    .filter((m) => `${displayName(m.user)} ${m.user.email ?? ''}`.toLowerCase().includes(wanted))
    .map((m) => ({
      kind: 'person' as const,
      id: m.user.id,
      label: displayName(m.user),
      person: m.user,
    }));
  const all = [...channelEntries, ...personEntries];
  const starts = (entry: QuickMatch) => entry.label.toLowerCase().startsWith(wanted);
  return [...all.filter(starts), ...all.filter((e) => !starts(e))].slice(0, quickMatchLimit);
}
