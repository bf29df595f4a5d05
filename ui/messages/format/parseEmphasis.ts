/** How a message stands out: as a highlight, as the channel's banner, or not at all. */
export type Emphasis = null | 'highlight' | 'banner';

const prefix = /^(!{1,2})(?![!=])[ \t]*(\S[\s\S]*)$/;

/** Splits a leading "!" (highlight) or "!!" (banner) from a message text. */
export function parseEmphasis(text: string): { emphasis: Emphasis; body: string } {
  const match = prefix.exec(text);
  if (!match) return { emphasis: null, body: text };
  return { emphasis: match[1] === '!!' ? 'banner' : 'highlight', body: match[2] ?? '' };
}

/** Writes the prefix of an emphasis back in front of a stored body. */
export function withEmphasisPrefix(emphasis: Emphasis, body: string): string {
  if (emphasis === 'banner') return `!! ${body}`;
  if (emphasis === 'highlight') return `! ${body}`;
  return body;
}
