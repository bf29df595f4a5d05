// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { withGif, withPaste, withQuote } from './textEdits';

const gif = 'https://media.giphy.com/a.gif';

describe('withQuote', () => {
  it('puts the quote first and the caret at the end', () => {
    expect(withQuote('my reply', '> Kim: hi\n')).toEqual({
      text: '> Kim: hi\nmy reply',
      caret: 18,
    });
  });
});

describe('withGif', () => {
  it.each([
    ['', `${gif}\n`],
    ['look  \n', `look\n${gif}\n`],
    ['   ', `${gif}\n`],
  ])('after %j', (text, expected) => {
    expect(withGif(text, gif)).toEqual({ text: expected, caret: expected.length });
  });
});

describe('withPaste', () => {
  it('replaces the selection and puts the caret after the pasted text', () => {
    expect(withPaste('a XX b', 2, 4, '**x**')).toEqual({ text: 'a **x** b', caret: 7 });
  });
});
