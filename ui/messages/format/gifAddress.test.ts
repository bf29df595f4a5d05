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
  ])('on a secure deployment %s → %s', (text, expected) => {
    expect(isGifAddress(text, { domain: 'giphy.com', secure: true })).toBe(expected);
  });

  it.each([
    ['http://127.0.0.1:54321/gifs/media/abc.gif', true],
    ['http://127.0.0.1:54321/abc.WEBP', true],
    ['http://127.0.0.1:54321/abc.gif?x=1', true],
    ['https://127.0.0.1:54321/abc.gif', false],
    ['http://127.0.0.1:54322/abc.gif', false],
    ['http://127.0.0.1/abc.gif', false],
    ['http://media.127.0.0.1:54321/abc.gif', false],
    ['http://127.0.0.1:54321/abc.png', false],
    ['http://127.0.0.1:54321.evil.io/abc.gif', false],
    ['http://127.0.0.1:54321/abc.gif trailing', false],
  ])('on an insecure local deployment %s → %s', (text, expected) => {
    expect(isGifAddress(text, { domain: '127.0.0.1:54321', secure: false })).toBe(expected);
  });
});
