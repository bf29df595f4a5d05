import { maxNestingDepth, type Inline } from './types';

const escapable = new Set('\\`*_~[]()#>+.!-');
const linkSchemes = /^(?:https?:\/\/|mailto:)/i;
const bareAddress = /https?:\/\/[^\s<>]+/y;
const trailingPunctuation = /[.,;:!?)\]'"*_~]+$/;
const letterOrDigit = /[\p{L}\p{N}]/u;
const whiteSpace = /\s/;

type Mark = '**' | '__' | '~~' | '*' | '_';
const marks: readonly [Mark, 'strong' | 'strike' | 'em'][] = [
  ['**', 'strong'],
  ['__', 'strong'],
  ['~~', 'strike'],
  ['*', 'em'],
  ['_', 'em'],
];

/**
 * Answers "where is the next X at or after p" while p only grows, so that repeated searches
 * over one text stay linear in total.
 */
class ForwardSearch {
  private cache = new Map<string, { from: number; at: number }>();

  constructor(
    private readonly text: string,
    private readonly accepts: (key: string, at: number) => boolean = () => true,
  ) {}

  /** The first position at or after `from` where `key` occurs and is accepted, or -1. */
  find(key: string, from: number): number {
    const hit = this.cache.get(key);
    if (hit && from >= hit.from && (hit.at < 0 || hit.at >= from)) return hit.at;
    let at = this.text.indexOf(key, from);
    while (at >= 0 && !this.accepts(key, at)) at = this.text.indexOf(key, at + 1);
    this.cache.set(key, { from, at });
    return at;
  }
}

/** Parses the inline formatting of a text into nodes; never fails and never nests past the limit. */
export function parseInlines(text: string, depth = 0): Inline[] {
  return new InlineScanner(text, depth).run();
}

/** One left-to-right pass over a text, gathering plain characters into text nodes. */
class InlineScanner {
  private readonly nodes: Inline[] = [];
  private plain = '';
  private at = 0;
  private readonly search: ForwardSearch;
  private readonly closers: ForwardSearch;

  constructor(
    private readonly text: string,
    private readonly depth: number,
  ) {
    this.search = new ForwardSearch(text);
    this.closers = new ForwardSearch(text, (mark, at) => this.closes(mark, at));
  }

  run(): Inline[] {
    while (this.at < this.text.length) {
      if (!(this.escape() || this.code() || this.link() || this.bare() || this.emphasis())) {
        this.plain += this.text.charAt(this.at);
        this.at += 1;
      }
    }
    this.flush();
    return this.nodes;
  }

  private push(node: Inline, next: number): true {
    this.flush();
    this.nodes.push(node);
    this.at = next;
    return true;
  }

  private flush(): void {
    if (this.plain) this.nodes.push({ type: 'text', text: this.plain });
    this.plain = '';
  }

  private escape(): boolean {
    const next = this.text.charAt(this.at + 1);
    if (this.text.charAt(this.at) !== '\\' || !escapable.has(next)) return false;
    this.plain += next;
    this.at += 2;
    return true;
  }

  private code(): boolean {
    if (this.text.charAt(this.at) !== '`') return false;
    const close = this.search.find('`', this.at + 1);
    if (close < 0) return false;
    if (close === this.at + 1) {
      this.plain += '``';
      this.at += 2;
      return true;
    }
    return this.push({ type: 'code', text: this.text.slice(this.at + 1, close) }, close + 1);
  }

  private link(): boolean {
    if (this.depth >= maxNestingDepth || this.text.charAt(this.at) !== '[') return false;
    const middle = this.search.find('](', this.at + 1);
    if (middle <= this.at + 1) return false;
    const end = this.search.find(')', middle + 2);
    if (end < 0) return false;
    const href = this.text.slice(middle + 2, end).trim();
    const label = this.text.slice(this.at + 1, middle);
    if (!linkSchemes.test(href) || label.includes('\n')) return false;
    return this.push(
      { type: 'link', href, children: parseInlines(label, this.depth + 1) },
      end + 1,
    );
  }

  private bare(): boolean {
    if (this.text.charAt(this.at) !== 'h') return false;
    if (this.at > 0 && letterOrDigit.test(this.charBefore(this.at))) return false;
    bareAddress.lastIndex = this.at;
    const match = bareAddress.exec(this.text);
    if (!match) return false;
    const href = match[0].replace(trailingPunctuation, '');
    if (!/^https?:\/\/./.test(href)) return false;
    return this.push(
      { type: 'link', href, children: [{ type: 'text', text: href }] },
      this.at + href.length,
    );
  }

  private emphasis(): boolean {
    if (this.depth >= maxNestingDepth) return false;
    for (const [mark, type] of marks) {
      if (!this.text.startsWith(mark, this.at)) continue;
      const inner = this.at + mark.length;
      if (inner >= this.text.length || whiteSpace.test(this.text.charAt(inner))) continue;
      if (mark.startsWith('_') && this.at > 0 && letterOrDigit.test(this.charBefore(this.at))) {
        continue;
      }
      const close = this.closers.find(mark, inner + 1);
      if (close < 0) continue;
      const children = parseInlines(this.text.slice(inner, close), this.depth + 1);
      return this.push({ type, children }, close + mark.length);
    }
    return false;
  }

  /** Whether a mark found at a position may close a span. */
  private closes(mark: string, at: number): boolean {
    if (whiteSpace.test(this.text.charAt(at - 1))) return false;
    if (!mark.startsWith('_')) return true;
    const after = this.text.codePointAt(at + mark.length);
    return after === undefined || !letterOrDigit.test(String.fromCodePoint(after));
  }

  /** The whole character (not half a surrogate pair) that ends just before a position. */
  private charBefore(at: number): string {
    const low = this.text.charCodeAt(at - 1);
    const isLowSurrogate = low >= 0xdc00 && low <= 0xdfff;
    return isLowSurrogate && at >= 2 ? this.text.slice(at - 2, at) : this.text.charAt(at - 1);
  }
}
