// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parseInlines } from './parseInlines';
import type { Inline } from './types';

const text = (t: string): Inline => ({ type: 'text', text: t });
const link = (href: string, children: Inline[] = [text(href)]): Inline => ({
  type: 'link',
  href,
  children,
});
const strong = (...children: Inline[]): Inline => ({ type: 'strong', children });
const em = (...children: Inline[]): Inline => ({ type: 'em', children });
const strike = (...children: Inline[]): Inline => ({ type: 'strike', children });
const code = (t: string): Inline => ({ type: 'code', text: t });

describe('parseInlines', () => {
  it.each<[string, Inline[]]>([
    ['plain words', [text('plain words')]],
    ['snake_case_name', [text('snake_case_name')]],
    ['*a*b', [em(text('a')), text('b')]],
    ['**bold', [text('**bold')]],
    ['**bold** and __also__', [strong(text('bold')), text(' and '), strong(text('also'))]],
    ['~~gone~~', [strike(text('gone'))]],
    ['_it_', [em(text('it'))]],
    ['a_b_ c', [text('a_b_ c')]],
    ['_a_b c_', [em(text('a_b c'))]],
    ['* not em*', [text('* not em*')]],
    ['*a *', [text('*a *')]],
    ['**', [text('**')]],
    ['**a**b**', [strong(text('a')), text('b**')]],
    ['***x***', [strong(text('*x')), text('*')]],
    ['`code *x*`', [code('code *x*')]],
    ['``', [text('``')]],
    ['``a`', [text('``a`')]],
    ['`open', [text('`open')]],
    ['\\*not em\\*', [text('*not em*')]],
    ['\\a', [text('\\a')]],
    ['a\\', [text('a\\')]],
    ['[site](ftp://x)', [text('[site](ftp://x)')]],
    ['[site](https://x)', [link('https://x', [text('site')])]],
    ['[site]( MAILTO:a@b )', [link('MAILTO:a@b', [text('site')])]],
    ['[](https://x)', [text('[]('), link('https://x'), text(')')]],
    ['[a\nb](https://x)', [text('[a\nb]('), link('https://x'), text(')')]],
    ['[**b**](https://x)', [link('https://x', [strong(text('b'))])]],
    ['see https://x/a.', [text('see '), link('https://x/a'), text('.')]],
    ['(https://x/a)', [text('('), link('https://x/a'), text(')')]],
    ['"https://x/?q=1"!', [text('"'), link('https://x/?q=1'), text('"!')]],
    ['xhttps://x', [text('xhttps://x')]],
    ['éhttps://x', [text('éhttps://x')]],
    ['HTTPS://x', [text('HTTPS://x')]],
    ['https://.', [text('https://.')]],
    ['a <https://x> b', [text('a <'), link('https://x'), text('> b')]],
    ['_https://x/a_b_', [em(link('https://x/a_b'))]],
  ])('parses %j', (input, nodes) => {
    expect(parseInlines(input)).toEqual(nodes);
  });

  it('keeps emphasis marks as text beyond four levels', () => {
    expect(parseInlines('*~~__a _b_ c__~~*')).toEqual([
      em(strike(strong(text('a '), em(text('b')), text(' c')))),
    ]);
    expect(parseInlines('[*~~__a _b_ c__~~*](https://a)')).toEqual([
      link('https://a', [em(strike(strong(text('a _b_ c'))))]),
    ]);
  });

  it('takes the first "](" after a bracket, so a bracket inside a label stays text', () => {
    expect(parseInlines('[a [b](https://y)](https://x)')).toEqual([
      link('https://y', [text('a [b')]),
      text(']('),
      link('https://x'),
      text(')'),
    ]);
  });
});
