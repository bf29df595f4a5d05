import { describe, expect, it } from 'vitest';
import { isSpaceColour, onSpaceColour, spaceColourHex, spaceColours } from './spaceColours';

describe('spaceColours', () => {
  it.each([
    ['forest', '#006b40'],
    ['ocean', '#0b5fa5'],
    ['plum', '#6b3fa0'],
    ['rust', '#b4441c'],
    ['teal', '#0f766e'],
    ['rose', '#b4235a'],
    ['slate', '#475569'],
    ['gold', '#8a6100'],
  ] as const)('has %s at %s', (colour, hex) => {
    expect(spaceColourHex(colour)).toBe(hex);
  });

  it('lists the colours in hash order', () => {
    expect(spaceColours).toEqual([
      'forest',
      'ocean',
      'plum',
      'rust',
      'teal',
      'rose',
      'slate',
      'gold',
    ]);
  });

  it('draws on them in near-white', () => {
    expect(onSpaceColour).toBe('#fafaf9');
  });

  it.each([
    ['forest', true],
    ['Forest', false],
    ['crimson', false],
    ['', false],
    [null, false],
    [3, false],
  ])('knows whether %j is a space colour', (value, expected) => {
    expect(isSpaceColour(value)).toBe(expected);
  });
});
