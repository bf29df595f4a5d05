import { EmojiTable, type EmojiEntry } from './emojiTable';
import type { TextAndCaret } from './emojiReplace';
import { textMatches } from '../../foundation/shared/textMatches';
import { displayName } from '../../foundation/space/rules/displayName';
import type { SpaceMember } from '../../foundation/space/types';

/** The fields of a channel that channel suggestions read. */
export interface SuggestibleChannel {
  id: string;
  name: string | null;
  kind: string;
  hidden: boolean;
}

/** An emoji suggestion: the entry and the name it matched by. */
export interface EmojiSuggestion {
  emoji: string;
  name: string;
}

/** At most this many people are suggested. */
export const maxPeopleSuggestions = 5;
/** At most this many channels are suggested. */
export const maxChannelSuggestions = 6;
/** At most this many emoji are suggested. */
export const maxEmojiSuggestions = 6;

const peopleTrigger = /(?:^|\s)@([^@\n]{0,40})$/;
const channelTrigger = /(?:^|\s)#([a-z0-9_-]*)$/i;
const emojiTrigger = /(?:^|\s):([a-z0-9_+-]+)$/i;

/** The query after an "@" just before the caret, or null when no mention is being typed. */
export function peopleQuery(beforeCaret: string): string | null {
  return peopleTrigger.exec(beforeCaret)?.[1] ?? null;
}

/** The lower-cased query after a "#" just before the caret, or null. */
export function channelQuery(beforeCaret: string): string | null {
  return channelTrigger.exec(beforeCaret)?.[1]?.toLowerCase() ?? null;
}

/** The lower-cased query (two characters or more) after a ":" just before the caret, or null. */
export function emojiQuery(beforeCaret: string): string | null {
  const query = emojiTrigger.exec(beforeCaret)?.[1];
  return query && query.length >= 2 ? query.toLowerCase() : null;
}

/** The members other than oneself whose name holds every word of the query, in member order. */
export function matchPeople<T extends Pick<SpaceMember, 'user'>>(
  query: string,
  members: readonly T[],
  selfId: string,
): T[] {
  return members
    .filter((member) => member.user.id !== selfId && textMatches(query, displayName(member.user)))
    .slice(0, maxPeopleSuggestions);
}

/** Named, shown channels (not conversations) whose name holds the query; prefix matches first. */
export function matchChannels<T extends SuggestibleChannel>(
  query: string,
  channels: readonly T[],
): T[] {
  const lower = (c: T) => (c.name ?? '').toLowerCase();
  return channels
    .filter((c) => c.name && c.kind !== 'dm' && !c.hidden && lower(c).includes(query))
    .sort((a, b) => {
      const prefix = Number(lower(b).startsWith(query)) - Number(lower(a).startsWith(query));
      return prefix !== 0 ? prefix : lower(a).localeCompare(lower(b));
    })
    .slice(0, maxChannelSuggestions);
}

/** Scores one name of an entry against the query; lower is better, null is no match. */
function nameScore(name: string, primary: boolean, query: string): number | null {
  if (name === query) return 0;
  if (name.startsWith(query)) return primary ? 1 : 2;
  return name.includes(query) ? 3 : null;
}

/** The best-scoring name of an entry, ties going to the shorter name. */
function bestName(entry: EmojiEntry, query: string): { score: number; name: string } | null {
  let best: { score: number; name: string } | null = null;
  for (const [i, name] of entry.names.entries()) {
    const score = nameScore(name, i === 0, query);
    if (score === null) continue;
    if (!best || score < best.score || (score === best.score && name.length < best.name.length)) {
      best = { score, name };
    }
  }
  return best;
}

/** The emoji whose names match the query, best first: by score, then by the matched name's length. */
export function matchEmoji(query: string): EmojiSuggestion[] {
  return EmojiTable.flatMap((entry) => {
    const best = bestName(entry, query);
    return best ? [{ emoji: entry.emoji, ...best }] : [];
  })
    .sort((a, b) => a.score - b.score || a.name.length - b.name.length)
    .slice(0, maxEmojiSuggestions)
    .map(({ emoji, name }) => ({ emoji, name }));
}

/** Which list is offered: people when any match, else channels, else emoji. */
export function activeSuggestionList(
  people: number,
  channels: number,
  emoji: number,
): { list: 'people' | 'channels' | 'emoji' | null; count: number } {
  if (people > 0) return { list: 'people', count: people };
  if (channels > 0) return { list: 'channels', count: channels };
  if (emoji > 0) return { list: 'emoji', count: emoji };
  return { list: null, count: 0 };
}

/** Moves the active suggestion up or down, wrapping around at both ends. */
export function moveActiveIndex(index: number, step: 1 | -1, count: number): number {
  return count > 0 ? (((index + step) % count) + count) % count : 0;
}

/** Replaces from a trigger character before the caret up to the caret with an insertion. */
function replaceFromTrigger(
  value: TextAndCaret,
  trigger: string,
  insertion: string,
  spaceUnlessWhiteSpaceFollows: boolean,
): TextAndCaret {
  const start = value.text.lastIndexOf(trigger, value.caret - 1);
  if (start < 0) return value;
  const after = value.text.slice(value.caret);
  const space = spaceUnlessWhiteSpaceFollows && /^\s/.test(after) ? '' : ' ';
  const inserted = insertion + space;
  return { text: value.text.slice(0, start) + inserted + after, caret: start + inserted.length };
}

/** Puts "@name " in place of the mention being typed. */
export function pickPerson(value: TextAndCaret, name: string): TextAndCaret {
  return replaceFromTrigger(value, '@', `@${name}`, false);
}

/** Puts "#name" (and a space unless one follows) in place of the tag being typed. */
export function pickChannel(value: TextAndCaret, name: string): TextAndCaret {
  return replaceFromTrigger(value, '#', `#${name}`, true);
}

/** Puts the emoji (and a space unless one follows) in place of the ":name" being typed. */
export function pickEmoji(value: TextAndCaret, emoji: string): TextAndCaret {
  return replaceFromTrigger(value, ':', emoji, true);
}

/** The accessible label of an emoji row: "Insert " and the name with spaces for underscores. */
export function emojiRowLabel(name: string): string {
  return `Insert ${name.replace(/_/g, ' ')}`;
}
