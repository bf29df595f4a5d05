// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { parseEmphasis, withEmphasisPrefix, type Emphasis } from './parseEmphasis';

describe('parseEmphasis', () => {
  it.each<[string, Emphasis, string]>([
    ['!! Launch at 3', 'banner', 'Launch at 3'],
    ['! Ship it', 'highlight', 'Ship it'],
    ['!Ship it', 'highlight', 'Ship it'],
    ['!!\t\tnow', 'banner', 'now'],
    ['! a\nb', 'highlight', 'a\nb'],
    ['!!! wow', null, '!!! wow'],
    ['!= x', null, '!= x'],
    ['!!= x', null, '!!= x'],
    ['!', null, '!'],
    ['!!', null, '!!'],
    ['!\ntext', null, '!\ntext'],
    ['! \ntext', null, '! \ntext'],
    ['hello!', null, 'hello!'],
    [' ! late', null, ' ! late'],
  ])('reads %j as %s', (text, emphasis, body) => {
    expect(parseEmphasis(text)).toEqual({ emphasis, body });
  });
});

describe('withEmphasisPrefix', () => {
  it.each<[Emphasis, string]>([
    ['banner', '=x'],
    ['highlight', '!wow'],
    [null, 'plain'],
  ])('writes a %s prefix that reads back the same', (emphasis, body) => {
    expect(parseEmphasis(withEmphasisPrefix(emphasis, body))).toEqual({ emphasis, body });
  });
});
