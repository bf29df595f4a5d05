import type { Channel, SpaceMember } from '../../foundation/space/types';
import { channelLabel } from '../../foundation/space/rules/channelLabel';
import { displayName } from '../../foundation/space/rules/displayName';
import { dateRange, localDayStart, type SearchDateChoice } from './searchDates';
import { tokeniseSearch, type SearchQuery } from './searchQuery';

// Turning typed filters into ids and times the search procedure takes.

/** A search ready to send: free words, and ids and UTC times for the filters that are set. */
export interface ResolvedSearch {
  query: string;
  conversationId?: string;
  senderId?: string;
  after?: string;
  before?: string;
}

/** What the filters are resolved against: the open space and who is searching. */
export interface SearchPlace {
  channels: readonly Channel[];
  members: readonly SpaceMember[];
  meId: string | null;
}

/** A resolution: the value, or the message that says why it failed. */
export type Resolution<T> = { ok: true; value: T } | { ok: false; message: string };

/**
 * The one candidate a value names: the only one with a key equal to it, else the only one with a
 * key starting with it; texts are compared lower-cased. None, or several, is no match.
 */
export function uniqueMatch<T>(value: string, candidates: readonly T[], keys: (c: T) => string[]) {
  const wanted = value.toLowerCase();
  const lowered = candidates.map((c) => ({ c, keys: keys(c).map((k) => k.toLowerCase()) }));
  const equal = lowered.filter((entry) => entry.keys.some((k) => k === wanted));
  if (equal.length === 1) return equal[0]?.c ?? null;
  if (equal.length > 1) return null;
  const starting = lowered.filter((entry) => entry.keys.some((k) => k.startsWith(wanted)));
  return starting.length === 1 ? (starting[0]?.c ?? null) : null;
}

/** The keys a person is found by: the display name, each word of it, and the e-mail's local part. */
function personKeys(member: SpaceMember): string[] {
  const name = displayName(member.user);
  const keys = [name, ...name.split(/\s+/).filter((w) => w !== '')];
  const email = member.user.email;
  if (email) keys.push(email.split('@')[0] ?? '');
  return keys;
}

/** Resolves the typed filters of a query in order; the first failure ends it with its message. */
export function resolveSearchQuery(
  parsed: SearchQuery,
  place: SearchPlace,
): Resolution<ResolvedSearch> {
  const out: ResolvedSearch = { query: parsed.query };
  if (parsed.conversation !== undefined) {
    const channel = uniqueMatch(parsed.conversation, place.channels, (c) => [channelLabel(c)]);
    if (!channel) {
      const message = `Couldn't find a single conversation called "${parsed.conversation}".`;
      return { ok: false, message };
    }
    out.conversationId = channel.id;
  }
  if (parsed.sender !== undefined) {
    const member =
      parsed.sender.toLowerCase() === 'me'
        ? place.members.find((m) => m.user.id === place.meId)
        : uniqueMatch(parsed.sender, place.members, personKeys);
    if (!member) {
      return { ok: false, message: `Couldn't find a single person called "${parsed.sender}".` };
    }
    out.senderId = member.user.id;
  }
  for (const key of ['after', 'before'] as const) {
    const typed = parsed[key];
    if (typed === undefined) continue;
    const start = localDayStart(typed);
    if (!start) return { ok: false, message: `Use a date like ${key}:2026-01-31.` };
    out[key] = start.toISOString();
  }
  return { ok: true, value: out };
}

/** What the screen's chips hold besides the typed text. */
export interface SearchChips {
  conversationId: string | null;
  senderId: string | null;
  date: SearchDateChoice;
}

/**
 * The search sent for a typed text: typed filters win over the chips; a typed before: excludes
 * its day while the date sheet's end day is included (its end plus one millisecond).
 */
export function buildSearch(
  text: string,
  chips: SearchChips,
  place: SearchPlace,
  now: Date,
): Resolution<ResolvedSearch> {
  const resolved = resolveSearchQuery(tokeniseSearch(text), place);
  if (!resolved.ok) return resolved;
  const typed = resolved.value;
  const range = dateRange(chips.date, now);
  const search: ResolvedSearch = { query: typed.query };
  const conversationId = typed.conversationId ?? chips.conversationId;
  const senderId = typed.senderId ?? chips.senderId;
  const after = typed.after ?? range.start?.toISOString();
  const before = typed.before ?? (range.end && new Date(range.end.getTime() + 1).toISOString());
  if (conversationId) search.conversationId = conversationId;
  if (senderId) search.senderId = senderId;
  if (after) search.after = after;
  if (before) search.before = before;
  return { ok: true, value: search };
}
