// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { gifPageFrom, gifSearchPath, type GifResult } from './gifs';

const gif = (id: string): GifResult => ({
  id,
  title: id,
  preview: { url: `p/${id}.gif`, width: 100, height: 80 },
  full: { url: `f/${id}.gif` },
});

describe('gifSearchPath', () => {
  it.each([
    ['', 0, '/gifs?offset=0'],
    ['   ', 25, '/gifs?offset=25'],
    [' cats & dogs ', 0, '/gifs?offset=0&q=cats+%26+dogs'],
  ])('asks for %j at %i as %s', (query, offset, path) => {
    expect(gifSearchPath(query, offset)).toBe(path);
  });
});

describe('gifPageFrom', () => {
  it.each([
    [null, { gifs: [], next: null }],
    [
      { gifs: 'x', next: '3' },
      { gifs: [], next: null },
    ],
    [
      { gifs: [gif('a'), { id: 1 }], next: 24 },
      { gifs: [gif('a')], next: 24 },
    ],
  ])('reads %j', (answer, page) => {
    expect(gifPageFrom(answer)).toEqual(page);
  });
});
