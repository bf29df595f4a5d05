/** A piece of a text run: plain, a mention of a member, or a tag of a channel. */
export type TextSpan =
  | { type: 'text'; text: string }
  | { type: 'mention'; text: string }
  | { type: 'channel'; text: string; channelId: string };

/** The fields of a channel that tag detection reads. */
export interface TaggableChannel {
  id: string;
  name: string | null;
  kind: string;
}

const channelTag = /(^|\s)#([a-z0-9_-]+)/gi;

/** Escapes a text for use as a literal inside a regular expression. */
export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\/-]/g, '\\$&');
}

/** Builds the pattern that finds "@name" mentions of the given names, or null when none can match. */
export function mentionPattern(names: readonly string[]): RegExp | null {
  const distinct = [...new Set(names.filter((name) => name.length > 0))];
  if (distinct.length === 0) return null;
  distinct.sort((a, b) => b.length - a.length);
  return new RegExp(`(^|\\s)(@(?:${distinct.map(escapeRegExp).join('|')}))(?![\\w-])`, 'g');
}

/** Tells whether a text mentions one name as "@name". */
export function mentionsName(text: string, name: string): boolean {
  const pattern = mentionPattern([name]);
  return pattern !== null && text.includes('@') && pattern.test(text);
}

/** Finds mentions of the given names in a text, then channel tags in what is left. */
export function splitTextSpans(
  text: string,
  pattern: RegExp | null,
  channels: ReadonlyMap<string, string>,
): TextSpan[] {
  const spans: TextSpan[] = [];
  let from = 0;
  if (pattern && text.includes('@')) {
    for (const match of text.matchAll(new RegExp(pattern.source, 'g'))) {
      const start = match.index + (match[1] ?? '').length;
      spans.push(...splitChannelTags(text.slice(from, start), channels));
      spans.push({ type: 'mention', text: match[2] ?? '' });
      from = start + (match[2] ?? '').length;
    }
  }
  spans.push(...splitChannelTags(text.slice(from), channels));
  return spans;
}

/** Indexes the channels a tag may point to by lower-cased name: named, not direct conversations. */
export function taggableChannels(channels: readonly TaggableChannel[]): Map<string, string> {
  const byName = new Map<string, string>();
  for (const channel of channels) {
    const name = channel.name?.toLowerCase();
    if (name && channel.kind !== 'dm' && !byName.has(name)) byName.set(name, channel.id);
  }
  return byName;
}

/** Splits one text into plain pieces and "#name" tags of known channels. */
function splitChannelTags(text: string, channels: ReadonlyMap<string, string>): TextSpan[] {
  const spans: TextSpan[] = [];
  let from = 0;
  if (channels.size > 0 && text.includes('#')) {
    for (const match of text.matchAll(channelTag)) {
      const channelId = channels.get((match[2] ?? '').toLowerCase());
      if (!channelId) continue;
      const start = match.index + (match[1] ?? '').length;
      if (start > from) spans.push({ type: 'text', text: text.slice(from, start) });
      spans.push({ type: 'channel', text: `#${match[2] ?? ''}`, channelId });
      from = start + 1 + (match[2] ?? '').length;
    }
  }
  if (from < text.length) spans.push({ type: 'text', text: text.slice(from) });
  return spans;
}
