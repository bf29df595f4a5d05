// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parseBlocks } from './parseBlocks';
import type { Block, Inline } from './types';

const gifHost = { domain: 'giphy.com', secure: true };
const gif = 'https://media.giphy.com/media/abc/giphy.gif';
const text = (t: string): Inline => ({ type: 'text', text: t });
const para = (t: string): Block => ({ type: 'paragraph', inlines: [text(t)] });
const parse = (input: string) => parseBlocks(input, { gifHost });

describe('parseBlocks', () => {
  it.each<[string, string, Block[]]>([
    ['skips blank lines', '\n  \n\t\n', []],
    [
      'keeps line breaks inside a paragraph',
      'one\ntwo\n\nthree',
      [para('one\ntwo'), para('three')],
    ],
    [
      'reads a fence with its language',
      '```ts\nconst a = 1;\n\nx\n```',
      [{ type: 'code', text: 'const a = 1;\n\nx', language: 'ts' }],
    ],
    [
      'reads the language after white space',
      '  ``` js extra\nx\n```',
      [{ type: 'code', text: 'x', language: 'js' }],
    ],
    [
      'runs an unclosed fence to the end',
      'a\n```\nb\nc',
      [para('a'), { type: 'code', text: 'b\nc' }],
    ],
    [
      'consumes the closing fence line whatever follows it',
      '```\nx\n```trailing\nafter',
      [{ type: 'code', text: 'x' }, para('after')],
    ],
    [
      'reads rules (spaced stars make a list)',
      '---\n* * *\n___\n  *****  ',
      [
        { type: 'rule' },
        { type: 'list', items: [{ depth: 0, marker: '•', inlines: [text('* *')] }] },
        { type: 'rule' },
        { type: 'rule' },
      ],
    ],
    [
      'caps heading levels at 3',
      '# One\n### Three\n###### Six',
      [
        { type: 'heading', level: 1, inlines: [text('One')] },
        { type: 'heading', level: 3, inlines: [text('Three')] },
        { type: 'heading', level: 3, inlines: [text('Six')] },
      ],
    ],
    [
      'needs a space after the hashes',
      '#General\n####### seven',
      [para('#General\n####### seven')],
    ],
    ['needs no leading space before a heading', ' # not', [para(' # not')]],
    [
      'reads quotes and their bare ">" lines',
      '> a\n>\n> b\nafter',
      [{ type: 'quote', blocks: [para('a'), para('b')] }, para('after')],
    ],
    ['ends a paragraph at a ">" line that is no quote', 'a\n>b\nc', [para('a'), para('>b\nc')]],
    [
      'reads a GIF line',
      `look\n  ${gif}  \nnice`,
      [para('look'), { type: 'gif', url: gif }, para('nice')],
    ],
    [
      'leaves a GIF address with words as text',
      `${gif} wow`,
      [
        {
          type: 'paragraph',
          inlines: [{ type: 'link', href: gif, children: [text(gif)] }, text(' wow')],
        },
      ],
    ],
    [
      'shows a table as preformatted text',
      'intro\n| a | b |\n|---|:-:|\n| 1 | 2 |\nafter',
      [para('intro'), { type: 'code', text: '| a | b |\n|---|:-:|\n| 1 | 2 |' }, para('after')],
    ],
    ['needs a separator line for a table', 'a | b\nc | d', [para('a | b\nc | d')]],
  ])('%s', (_name, input, blocks) => {
    expect(parse(input)).toEqual(blocks);
  });

  it.each<[string, { depth: number; marker: string; text: string }[]]>([
    [
      '1) first\n2. second',
      [
        { depth: 0, marker: '1.', text: 'first' },
        { depth: 0, marker: '2.', text: 'second' },
      ],
    ],
    [
      '- [x] done\n* [ ] todo\n+ [X] also',
      [
        { depth: 0, marker: '☑', text: 'done' },
        { depth: 0, marker: '☐', text: 'todo' },
        { depth: 0, marker: '☑', text: 'also' },
      ],
    ],
    [
      '\t- tab\n   - three\n    - four',
      [
        { depth: 1, marker: '•', text: 'tab' },
        { depth: 1, marker: '•', text: 'three' },
        { depth: 2, marker: '•', text: 'four' },
      ],
    ],
    ['\t\t\t\t\t- deep', [{ depth: 4, marker: '•', text: 'deep' }]],
    ['- [x]done', [{ depth: 0, marker: '•', text: '[x]done' }]],
    ['1234. big', []],
  ])('reads the list %j', (input, items) => {
    const [block] = parse(input);
    if (items.length === 0) return expect(block?.type).toBe('paragraph');
    expect(block).toEqual({
      type: 'list',
      items: items.map(({ depth, marker, text: t }) => ({ depth, marker, inlines: [text(t)] })),
    });
  });

  it('ends a paragraph at a list line and a list at a plain line', () => {
    expect(parse('a\n- b\nc')).toEqual([
      para('a'),
      { type: 'list', items: [{ depth: 0, marker: '•', inlines: [text('b')] }] },
      para('c'),
    ]);
  });

  it('shows the innermost marks of a quote five levels deep as text', () => {
    let blocks = parse('> > > > > deep');
    for (let level = 0; level < 4; level += 1) {
      const [quote] = blocks;
      expect(quote?.type).toBe('quote');
      blocks = quote?.type === 'quote' ? quote.blocks : [];
    }
    expect(blocks).toEqual([para('> deep')]);
  });
});
