// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { mentionPlainText } from './mentionPlainText';
import { needsPreview } from './needsPreview';
import { quoteText } from './quoteText';

const gifHost = { domain: 'giphy.com', secure: true };
const gif = 'https://media.giphy.com/media/abc/giphy.gif';

describe('needsPreview', () => {
  it.each([
    ['plain text\nover lines', false],
    ['see https://x.org/a.', false],
    ['', false],
    ['**bold**', true],
    ['`code`', true],
    ['[site](https://x.org)', true],
    ['[https://x.org](https://x.org)', true],
    ['# title', true],
    ['- item', true],
    ['> quoted', true],
    ['---', true],
    [gif, true],
  ])('%j → %s', (text, expected) => {
    expect(needsPreview(text, { gifHost })).toBe(expected);
  });
});

describe('mentionPlainText', () => {
  it.each([
    ['hi @Ann', 'hi @Ann'],
    ['**@Ann** and `@Bob`', '@Ann and '],
    ['# @Ann\n- @Bob\n- [x] @Cy', '@Ann\n@Bob\n@Cy'],
    ['> @Ann\n\n```\n@Bob\n```\n---\nend', '\n\n\nend'],
    [`${gif}\n@Ann`, '\n@Ann'],
    ['[@Ann](https://x.org)', '@Ann'],
  ])('%j → %j', (text, expected) => {
    expect(mentionPlainText(text, { gifHost })).toBe(expected);
  });
});

describe('quoteText', () => {
  it.each([
    ['Kim', gif, `> Kim:\n> ${gif}\n`],
    ['Kim', '', '> Kim: (attachment)\n'],
    ['Kim', '  \n ', '> Kim: (attachment)\n'],
    ['Kim', 'one\ntwo', '> Kim: one\n> two\n'],
    ['Kim', '> Ann: old\n> more\n\n  reply  ', '> Kim: reply\n'],
    ['Kim', '>no space\nx', '> Kim: >no space\n> x\n'],
  ])('quotes %s saying %j', (name, body, expected) => {
    expect(quoteText(name, body, gifHost)).toBe(expected);
  });

  it('cuts a long body to 300 characters and adds an ellipsis', () => {
    expect(quoteText('Kim', `${'a'.repeat(299)} ${'b'.repeat(50)}`, gifHost)).toBe(
      `> Kim: ${'a'.repeat(299)}…\n`,
    );
  });

  it('never splits a character when cutting', () => {
    const quoted = quoteText('Kim', `${'a'.repeat(299)}😀tail`, gifHost);
    expect(quoted).toBe(`> Kim: ${'a'.repeat(299)}…\n`);
  });
});
