import { findLanguage, type LanguageEntry } from './languages';

/** The kinds a piece of code can be coloured as. */
export type TokenKind = 'plain' | 'keyword' | 'string' | 'comment' | 'number' | 'function' | 'tag';

/** One coloured piece of code; the texts of all tokens joined give back the input. */
export interface Token {
  kind: TokenKind;
  text: string;
}

/** Texts longer than this are shown without colour. */
export const maxHighlightLength = 20000;

const markupPiece = /<!--[\s\S]*?(?:-->|$)|<\/?[A-Za-z][^<>]*>?|[^<]+|</g;
const tagPiece = /"[^"]*"?|'[^']*'?|[^"']+/g;
const numberAt = /0[xX][\da-fA-F_]+|\d[\d_]*(?:\.\d+)?(?:[eE][+-]?\d+)?/y;
const identifierAt = /[A-Za-z_$][\w$-]*/y;
const wordOrDollar = /[\w$]/;
const whiteSpace = /\s/;

/** Splits code into coloured tokens by the rules of the fence's language; never fails. */
export function highlightCode(code: string, language?: string | null): Token[] {
  const entry = findLanguage(language);
  if (!entry || code.length > maxHighlightLength) return [{ kind: 'plain', text: code }];
  return entry.markup ? tokeniseMarkup(code) : scanCode(code, entry);
}

/** Splits markup into comments, plain text and tags, with quoted attribute values as strings. */
function tokeniseMarkup(code: string): Token[] {
  const tokens: Token[] = [];
  for (const [piece] of code.matchAll(markupPiece)) {
    if (piece.startsWith('<!--')) tokens.push({ kind: 'comment', text: piece });
    else if (/^<\/?[A-Za-z]/.test(piece)) {
      for (const [part] of piece.matchAll(tagPiece)) {
        const quoted = part.startsWith('"') || part.startsWith("'");
        tokens.push({ kind: quoted ? 'string' : 'tag', text: part });
      }
    } else tokens.push({ kind: 'plain', text: piece });
  }
  return tokens;
}

/** Scans code once from left to right, joining neighbouring tokens of one kind. */
function scanCode(code: string, entry: LanguageEntry): Token[] {
  const tokens: Token[] = [];
  let at = 0;
  const push = (kind: TokenKind, end: number) => {
    const text = code.slice(at, end);
    const last = tokens[tokens.length - 1];
    if (last && last.kind === kind) last.text += text;
    else tokens.push({ kind, text });
    at = end;
  };
  while (at < code.length) {
    const [kind, end] = tokenAt(code, at, entry);
    push(kind, end);
  }
  return tokens;
}

/** Finds the kind and end of the token that starts at a position. */
function tokenAt(code: string, at: number, entry: LanguageEntry): [TokenKind, number] {
  if (entry.lineComments.some((mark) => code.startsWith(mark, at))) {
    return ['comment', lineEnd(code, at)];
  }
  const block = entry.blockComment;
  if (block && code.startsWith(block[0], at)) {
    const close = code.indexOf(block[1], at + block[0].length);
    return ['comment', close < 0 ? code.length : close + block[1].length];
  }
  const multiline = entry.multilineStrings.find((mark) => code.startsWith(mark, at));
  if (multiline) return ['string', stringEnd(code, at, multiline, true)];
  const single = entry.strings.find((mark) => code.startsWith(mark, at));
  if (single) return ['string', stringEnd(code, at, single, false)];
  if (at > 0 && wordOrDollar.test(code.charAt(at - 1))) return ['plain', at + 1];
  numberAt.lastIndex = at;
  const number = numberAt.exec(code);
  if (number) return ['number', at + number[0].length];
  identifierAt.lastIndex = at;
  const identifier = identifierAt.exec(code);
  if (identifier) {
    const end = at + identifier[0].length;
    return [identifierKind(code, identifier[0], end, entry), end];
  }
  return ['plain', at + 1];
}

/** Decides whether an identifier is a keyword, a key or called function, or plain. */
function identifierKind(code: string, word: string, end: number, entry: LanguageEntry): TokenKind {
  if (entry.keywords.has(entry.ignoreCase ? word.toLowerCase() : word)) return 'keyword';
  if (entry.keys && code.charAt(end) === ':') return 'function';
  let next = end;
  while (next < code.length && whiteSpace.test(code.charAt(next))) next += 1;
  return code.charAt(next) === '(' ? 'function' : 'plain';
}

/** The position of the next line feed, or the end of the code. */
function lineEnd(code: string, from: number): number {
  const feed = code.indexOf('\n', from);
  return feed < 0 ? code.length : feed;
}

/** The end of a string opened at a position: after its closing mark, or where it runs out. */
function stringEnd(code: string, at: number, mark: string, multiline: boolean): number {
  let i = at + mark.length;
  while (i < code.length) {
    const c = code.charAt(i);
    if (c === '\\') i += 2;
    else if (code.startsWith(mark, i)) return i + mark.length;
    else if (c === '\n' && !multiline) return i;
    else i += 1;
  }
  return code.length;
}
