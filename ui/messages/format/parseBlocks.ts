import { isGifAddress, type GifHost } from './gifAddress';
import { parseInlines } from './parseInlines';
import { maxNestingDepth, type Block, type ListItem } from './types';

/** Settings the block parser needs from the deployment. */
export interface BlockOptions {
  /** The GIF service's media domain; defaults to the deployment's. */
  gifHost?: GifHost;
}

const blank = /^\s*$/;
const fence = /^\s*```/;
const fenceLanguage = /^\s*```\s*([^\s`]+)?/;
const rule = /^\s*(-{3,}|\*{3,}|_{3,})\s*$/;
const heading = /^(#{1,6})\s+(.+)$/;
const listLine = /^(\s*)([-*+]|\d{1,3}[.)])\s+(.*)$/;
const taskBox = /^\[( |x|X)\]\s+(.*)$/;
const tableSeparator = /^\s*\|?\s*:?-+:?\s*(\|\s*:?-+:?\s*)+\|?\s*$/;

/** Parses a message body into blocks; never fails and never nests quotes past the limit. */
export function parseBlocks(text: string, options: BlockOptions = {}, depth = 0): Block[] {
  return new BlockScanner(text.split('\n'), options, depth).run();
}

/** One walk over the lines of a text, each line taken by the first rule that matches it. */
class BlockScanner {
  private readonly blocks: Block[] = [];
  private at = 0;

  constructor(
    private readonly lines: string[],
    private readonly options: BlockOptions,
    private readonly depth: number,
  ) {}

  run(): Block[] {
    while (this.at < this.lines.length) {
      const line = this.lines[this.at] ?? '';
      if (blank.test(line)) this.at += 1;
      else if (fence.test(line)) this.fence(line);
      else if (rule.test(line)) this.take({ type: 'rule' }, 1);
      else if (heading.test(line)) this.heading(line);
      else if (this.isQuote(line)) this.quote();
      else if (listLine.test(line)) this.list();
      else if (this.startsTable(this.at)) this.table();
      else if (this.isGif(line)) this.take({ type: 'gif', url: line.trim() }, 1);
      else this.paragraph();
    }
    return this.blocks;
  }

  private take(block: Block, lineCount: number): void {
    this.blocks.push(block);
    this.at += lineCount;
  }

  private isGif(line: string): boolean {
    return isGifAddress(line.trim(), this.options.gifHost);
  }

  private isQuote(line: string): boolean {
    return this.depth < maxNestingDepth && (line === '>' || line.startsWith('> '));
  }

  private startsTable(index: number): boolean {
    const next = this.lines[index + 1];
    return (
      (this.lines[index] ?? '').includes('|') && next !== undefined && tableSeparator.test(next)
    );
  }

  private fence(line: string): void {
    const language = fenceLanguage.exec(line)?.[1];
    let end = this.at + 1;
    while (end < this.lines.length && !fence.test(this.lines[end] ?? '')) end += 1;
    const text = this.lines.slice(this.at + 1, end).join('\n');
    this.blocks.push(language ? { type: 'code', text, language } : { type: 'code', text });
    this.at = Math.min(end + 1, this.lines.length);
  }

  private heading(line: string): void {
    const [, marks = '#', rest = ''] = heading.exec(line) ?? [];
    const level = Math.min(marks.length, 3) as 1 | 2 | 3;
    this.take({ type: 'heading', level, inlines: parseInlines(rest) }, 1);
  }

  private quote(): void {
    const inner: string[] = [];
    while (this.at < this.lines.length && this.isQuote(this.lines[this.at] ?? '')) {
      inner.push((this.lines[this.at] ?? '').slice(2));
      this.at += 1;
    }
    const blocks = parseBlocks(inner.join('\n'), this.options, this.depth + 1);
    this.blocks.push({ type: 'quote', blocks });
  }

  private list(): void {
    const items: ListItem[] = [];
    let match: RegExpExecArray | null;
    while (this.at < this.lines.length && (match = listLine.exec(this.lines[this.at] ?? ''))) {
      items.push(listItem(match[1] ?? '', match[2] ?? '-', match[3] ?? ''));
      this.at += 1;
    }
    this.blocks.push({ type: 'list', items });
  }

  private table(): void {
    const start = this.at;
    this.at += 2;
    while (this.at < this.lines.length && (this.lines[this.at] ?? '').includes('|')) this.at += 1;
    this.blocks.push({ type: 'code', text: this.lines.slice(start, this.at).join('\n') });
  }

  private paragraph(): void {
    const start = this.at;
    this.at += 1;
    while (this.at < this.lines.length && !this.endsParagraph(this.at)) this.at += 1;
    const text = this.lines.slice(start, this.at).join('\n');
    this.blocks.push({ type: 'paragraph', inlines: parseInlines(text) });
  }

  private endsParagraph(index: number): boolean {
    const line = this.lines[index] ?? '';
    return (
      blank.test(line) ||
      fence.test(line) ||
      rule.test(line) ||
      heading.test(line) ||
      line.startsWith('>') ||
      listLine.test(line) ||
      this.startsTable(index) ||
      this.isGif(line)
    );
  }
}

/** Builds one list item from an indent, a marker as typed and the rest of the line. */
function listItem(indent: string, marker: string, rest: string): ListItem {
  const width = [...indent].reduce((sum, c) => sum + (c === '\t' ? 2 : 1), 0);
  const depth = Math.min(Math.floor(width / 2), maxNestingDepth);
  const task = taskBox.exec(rest);
  if (task) {
    return { depth, marker: task[1] === ' ' ? '☐' : '☑', inlines: parseInlines(task[2] ?? '') };
  }
  const shown = /\d/.test(marker) ? marker.replace(')', '.') : '•';
  return { depth, marker: shown, inlines: parseInlines(rest) };
}
