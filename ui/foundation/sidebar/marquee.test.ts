import { describe, expect, it } from 'vitest';
import { marqueeLoop, overflows } from './marquee';

describe('overflows', () => {
  it.each([
    [101, 100, false],
    [101.5, 100, true],
    [90, 100, false],
  ])('text %d in box %d: %s', (text, box, expected) => {
    expect(overflows(text, box)).toBe(expected);
  });
});

describe('marqueeLoop', () => {
  it('pauses 900 ms, glides at 30 px/s, pauses 900 ms', () => {
    const { duration, keyframes } = marqueeLoop(60);
    expect(duration).toBe(900 + 2000 + 900);
    expect(keyframes.map((k) => k.offset)).toEqual([0, 900 / 3800, 2900 / 3800, 1]);
    expect(keyframes.at(-1)?.transform).toBe('translateX(-60px)');
  });
});
