// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isGifAddress } from './gifAddress';

describe('isGifAddress', () => {
  it.each([
    ['https://media.giphy.com/media/abc/giphy.gif', true],
    ['https://media2.giphy.com/media/abc/200.webp', true],
    ['https://i.giphy.com/abc.gif', true],
    ['https://media.giphy.com/abc.gif?cid=1', true],
    ['https://media.giphy.com/abc.GIF', true],
    ['http://media.giphy.com/abc.gif', false],
    ['https://media12.giphy.com/abc.gif', false],
    ['https://cdn.giphy.com/abc.gif', false],
    ['https://giphy.com/abc.gif', false],
    ['https://media.giphy.com.evil.io/abc.gif', false],
    ['https://media.evil.io/giphy.com/abc.gif', false],
    ['https://a.media.giphy.com/abc.gif', false],
    ['https://media.giphy.com/abc.png', false],
    ['https://media.giphy.com/abc.gif trailing', false],
    ['https://', false],
    ['not a url', false],
  ])('%s → %s', (text, expected) => {
    expect(isGifAddress(text, 'giphy.com')).toBe(expected);
  });
});
