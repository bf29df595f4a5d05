// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { appendGifs, type GifResult } from './gifResults';

const gif = (id: string): GifResult => ({
  id,
  title: id,
  preview: { url: `p/${id}.gif`, width: 100, height: 80 },
  full: { url: `f/${id}.gif` },
});

describe('appendGifs', () => {
  it('keeps the results already shown once', () => {
    expect(appendGifs([gif('a'), gif('b')], [gif('b'), gif('c')]).map((g) => g.id)).toEqual([
      'a',
      'b',
      'c',
    ]);
  });
});
