// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { mentionPlainText } from './mentionPlainText';
import { needsPreview } from './needsPreview';
import { parseBlocks } from './parseBlocks';
import { parseInlines } from './parseInlines';
import { quoteText } from './quoteText';
import type { Block, Inline } from './types';

/** A small seeded generator so that a failing case can be replayed from its seed. */
function randomText(seed: number, length: number): string {
  const pieces = [
    '*',
    '**',
    '_',
    '__',
    '~~',
    '`',
    '[',
    '](',
    ')',
    'https://x.io/a',
    '\\',
    '>',
    '> ',
    '#',
    '# ',
    '- ',
    '1) ',
    '|',
    '|---|',
    '```',
    '\n',
    ' ',
    'a',
    'é',
    '😀',
    '!',
    '[ ] ',
    'mailto:b',
  ];
  let state = seed;
  let out = '';
  while (out.length < length) {
    state = (state * 1103515245 + 12345) % 2147483648;
    out += pieces[state % pieces.length];
  }
  return out;
}

function inlineDepth(nodes: Inline[]): number {
  return Math.max(0, ...nodes.map((n) => ('children' in n ? 1 + inlineDepth(n.children) : 0)));
}

function quoteDepth(blocks: Block[]): number {
  return Math.max(0, ...blocks.map((b) => (b.type === 'quote' ? 1 + quoteDepth(b.blocks) : 0)));
}

function allInlines(blocks: Block[]): Inline[][] {
  return blocks.flatMap((b) => {
    if (b.type === 'paragraph' || b.type === 'heading') return [b.inlines];
    if (b.type === 'list') return b.items.map((item) => item.inlines);
    if (b.type === 'quote') return allInlines(b.blocks);
    return [];
  });
}

const adversarial = [
  '*a '.repeat(3000),
  '['.repeat(10000),
  '[a]('.repeat(2500),
  '`'.repeat(10000),
  '_a'.repeat(5000),
  '> '.repeat(5000),
  '>\n'.repeat(5000),
  '**'.repeat(5000),
  'https://'.repeat(1200),
  '|\n|-|\n'.repeat(1500),
  '```\n'.repeat(2500),
  '\\'.repeat(10000),
  ' '.repeat(10000) + 'x',
  '- '.repeat(5000),
  '*_~~'.repeat(2500),
  '\ud83d'.repeat(5000),
];

describe('the message parser on any input', () => {
  it('never throws and never nests deeper than four levels on random text', () => {
    for (let seed = 1; seed <= 400; seed += 1) {
      const text = randomText(seed * 7919, seed % 200);
      const blocks = parseBlocks(text, { gifHost: { domain: 'x.io', secure: true } });
      expect(quoteDepth(blocks)).toBeLessThanOrEqual(4);
      for (const inlines of allInlines(blocks)) expect(inlineDepth(inlines)).toBeLessThanOrEqual(4);
      expect(inlineDepth(parseInlines(text))).toBeLessThanOrEqual(4);
      expect(() => [
        needsPreview(text),
        mentionPlainText(text),
        quoteText('A', text),
      ]).not.toThrow();
    }
  });

  it.each(adversarial.map((text) => [text.slice(0, 12), text]))(
    'parses the adversarial text %j…',
    (_label, text) => {
      const blocks = parseBlocks(text);
      expect(quoteDepth(blocks)).toBeLessThanOrEqual(4);
      for (const inlines of allInlines(blocks)) expect(inlineDepth(inlines)).toBeLessThanOrEqual(4);
      expect(inlineDepth(parseInlines(text))).toBeLessThanOrEqual(4);
    },
  );
});
