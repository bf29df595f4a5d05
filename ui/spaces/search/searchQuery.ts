// The search text's own small language: free words, quoted phrases and the filters in:, from:,
// after: and before:.

/** What the tokeniser makes of a typed search text; filter values are kept as typed. */
export interface SearchQuery {
  /** The free words joined by single spaces; quoted phrases keep their quotes. */
  query: string;
  conversation?: string;
  sender?: string;
  after?: string;
  before?: string;
}

// Tried in this order at each point of the text: key:"quoted value", key:value, "phrase", word.
const token = /([A-Za-z0-9_]+):"([^"]*)"|([A-Za-z0-9_]+):(\S*)|"[^"]*"|\S+/gy;

/** Cuts a typed text into free words and filters. */
export function tokeniseSearch(text: string): SearchQuery {
  const words: string[] = [];
  const result: SearchQuery = { query: '' };
  let at = 0;
  while (at < text.length) {
    const space = /\s+/y;
    space.lastIndex = at;
    if (space.test(text)) {
      at = space.lastIndex;
      continue;
    }
    token.lastIndex = at;
    const match = token.exec(text);
    // \S+ always matches at a non-space character, so match is never null here.
    if (!match) break;
    at = token.lastIndex;
    const key = match[1] ?? match[3];
    const value = match[2] ?? match[4];
    if (key === undefined || value === undefined || !applyFilter(result, key, value)) {
      words.push(match[0]);
    }
  }
  result.query = words.join(' ');
  return result;
}

/** Sets the filter `key` names when it is one and `value` is not empty; false leaves it a free word. */
function applyFilter(result: SearchQuery, key: string, value: string): boolean {
  if (value === '') return false;
  switch (key.toLowerCase()) {
    case 'in':
      result.conversation = value.startsWith('#') ? value.slice(1) : value;
      return true;
    case 'from':
      result.sender = value.startsWith('@') ? value.slice(1) : value;
      return true;
    case 'after':
      result.after = value;
      return true;
    case 'before':
      result.before = value;
      return true;
    default:
      return false;
  }
}

/** Whether a typed text holds any free words, without which nothing is searched. */
export function hasFreeWords(text: string): boolean {
  return tokeniseSearch(text).query !== '';
}
