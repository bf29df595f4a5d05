// Turns a space's hubs and channels into the sidebar's sections.
import { isConversation } from '../space/rules/channelKind';
import { channelLabel } from '../space/rules/channelLabel';
import { channelOrder } from '../space/rules/channelOrder';
import { hubLabel } from '../space/rules/hubLabel';
import { needsAttention } from '../space/rules/needsAttention';
import type { Channel, Hub } from '../space/types';

/** A hub section shows every channel up to this many; above it, the most active ones and a filter. */
export const sectionLimit = 10;

/** The "Direct messages" section. */
export interface ConversationsSection {
  kind: 'conversations';
  key: 'dms';
  label: 'Direct messages';
  channels: Channel[];
}

/** One hub's section. */
export interface HubSection {
  kind: 'hub';
  key: string;
  hub: Hub;
  label: string;
  channels: Channel[];
  /** How many of the hub's channels are not hidden. */
  visibleCount: number;
  /** Whether the section has a filter field (more than `sectionLimit` visible channels). */
  filterable: boolean;
  /** The filter applies and matches nothing. */
  noMatch: boolean;
}

/** A section of the sidebar. */
export type SidebarSection = ConversationsSection | HubSection;

/** What the sections are built from. */
export interface SectionInput {
  hubs: readonly Hub[];
  channels: readonly Channel[];
  /** Filter text per hub id, as typed. */
  filters: Readonly<Record<string, string>>;
  /** The channel whose route is open, or null. */
  openChannelId: string | null;
}

/** Builds the sidebar's sections: conversations first (when any), then one per hub in the service's order. */
export function buildSections(input: SectionInput): SidebarSection[] {
  const shown = input.channels.filter((channel) => !channel.hidden);
  const sections: SidebarSection[] = [];
  const conversations = shown.filter(isConversation).sort(conversationOrder);
  if (conversations.length > 0) {
    sections.push({
      kind: 'conversations',
      key: 'dms',
      label: 'Direct messages',
      channels: conversations,
    });
  }
  for (const hub of input.hubs) {
    const own = shown.filter((channel) => !isConversation(channel) && channel.hub_id === hub.id);
    sections.push(hubSection(hub, own, input.filters[hub.id] ?? '', input.openChannelId));
  }
  return sections;
}

function hubSection(
  hub: Hub,
  own: Channel[],
  filterText: string,
  openChannelId: string | null,
): HubSection {
  const filterable = own.length > sectionLimit;
  const filter = filterable ? filterText.trim().toLowerCase() : '';
  let channels: Channel[];
  if (filter !== '') {
    channels = own.filter((channel) => channelLabel(channel).toLowerCase().includes(filter));
  } else if (!filterable) {
    channels = own;
  } else {
    const newest = new Set([...own].sort(newestFirst).slice(0, sectionLimit));
    channels = own.filter(
      (channel) => newest.has(channel) || channel.id === openChannelId || needsAttention(channel),
    );
  }
  return {
    kind: 'hub',
    key: hub.id,
    hub,
    label: hubLabel(hub),
    channels: [...channels].sort(channelOrder),
    visibleCount: own.length,
    filterable,
    noMatch: filter !== '' && channels.length === 0,
  };
}

/** Conversations that need attention first, then the most recently active. */
function conversationOrder(a: Channel, b: Channel): number {
  const attention = Number(needsAttention(b)) - Number(needsAttention(a));
  return attention !== 0 ? attention : newestFirst(a, b);
}

/** Newest `last_message_at` first; channels without one count as oldest. */
function newestFirst(a: Channel, b: Channel): number {
  return time(b.last_message_at) - time(a.last_message_at);
}

function time(iso: string | null): number {
  const ms = iso ? Date.parse(iso) : NaN;
  return Number.isNaN(ms) ? -Infinity : ms;
}
