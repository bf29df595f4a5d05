import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { deriveTokens, readDeclarations } from './deriveTokens';
import { oklchToHex } from './oklch';

const css = readFileSync(join(import.meta.dirname, '../tokens.css'), 'utf8');

// The hexadecimal equivalents the design fixes; the relative-colour rules of tokens.css must land on them.
const expected: Record<string, string> = {
  brand:
    '50 #eff8f2, 100 #dbede2, 200 #b7dbc6, 300 #88c4a3, 400 #50a27a, 500 #00774b, 600 #006b40, 700 #00532d, 800 #003a1e, 900 #002310',
  neutral:
    '50 #fafaf9, 100 #f2f2f1, 200 #e1e1df, 300 #c1c1bd, 400 #9e9f98, 500 #7b7b72, 600 #55564d, 700 #36362e, 800 #1b1b15, 900 #090906',
  dark: '50 #f4f5f5, 100 #e2e5e4, 200 #c5cdc9, 300 #9eaba5, 400 #6e7f77, 500 #394d44, 600 #1f332a, 700 #081a13, 800 #020c07, 900 #000302',
  active:
    '50 #eff8f2, 100 #dbede2, 200 #b7dbc6, 300 #88c4a3, 400 #50a27a, 500 #00774b, 600 #006b40',
  highlight:
    '50 #f9f5ec, 100 #f0e7d5, 200 #e1cfab, 300 #cdb075, 400 #ae8935, 500 #aa7e00, 600 #794f00',
  accent: '50 #fff6ed, 100 #ffead8, 200 #ffd5b0, 300 #ffba7e, 400 #f89b3c, 500 #ee8700',
  danger:
    '50 #fff0ed, 100 #ffddd8, 200 #ffbbb2, 300 #ff8e82, 400 #eb554c, 500 #d40c1a, 600 #b30000, 700 #8f0000, 800 #660000, 900 #400000',
  space:
    'forest #006b40, ocean #0b5fa5, plum #6b3fa0, rust #b4441c, teal #0f766e, rose #b4235a, slate #475569, gold #8a6100',
};
const expectedRows = Object.entries(expected).flatMap(([family, list]) =>
  list.split(', ').map((pair) => [family, ...pair.split(' ')] as [string, string, string]),
);

describe('oklchToHex', () => {
  it.each([
    [{ l: 1, c: 0, h: 0 }, '#ffffff'],
    [{ l: 0, c: 0, h: 0 }, '#000000'],
    [{ l: 0.5, c: 0.12, h: 160 }, '#00774b'],
    // Far outside sRGB: each channel is clipped on its own.
    [{ l: 0.46, c: 0.22, h: 27 }, '#b30000'],
  ])('converts %o to %s', (colour, hex) => {
    expect(oklchToHex(colour)).toBe(hex);
  });
});

describe('deriveTokens', () => {
  const sheet = deriveTokens(css);

  it.each(expectedRows)('resolves --bb-%s-%s to %s', (family, shade, hex) => {
    expect(sheet.colors[family]?.[shade]).toBe(hex);
  });

  it('has exactly the families and shades of the design', () => {
    const shades = Object.fromEntries(
      Object.entries(sheet.colors).map(([f, scale]) => [f, Object.keys(scale).length]),
    );
    expect(shades).toEqual({
      brand: 10,
      neutral: 10,
      dark: 10,
      active: 7,
      highlight: 7,
      accent: 6,
      danger: 10,
      space: 8,
    });
  });

  it('reads spacing and radii in pixels and leaves the frame sizes out', () => {
    expect(sheet.spacing).toEqual({
      '3xs': 2,
      '2xs': 4,
      xs: 8,
      sm: 12,
      md: 16,
      lg: 24,
      xl: 40,
      '2xl': 64,
      '3xl': 96,
      '4xl': 144,
    });
    expect(sheet.radius).toEqual({ card: 20, pill: 999, input: 12 });
  });

  it('recolours every brand and active shade, and nothing else, when the brand base changes', () => {
    const base = '--bb-brand-500: oklch(50% 0.12 160);';
    expect(css).toContain(base);
    const changed = deriveTokens(css.replace(base, '--bb-brand-500: oklch(50% 0.12 250);'));
    for (const [family, scale] of Object.entries(sheet.colors)) {
      for (const [shade, hex] of Object.entries(scale)) {
        const moved = changed.colors[family]?.[shade] !== hex;
        expect({ family, shade, moved }).toEqual({
          family,
          shade,
          moved: family === 'brand' || family === 'active',
        });
      }
    }
  });

  it.each([
    [
      'an undeclared reference',
      ':root { --bb-a-50: oklch(from var(--bb-a-500) 90% c h); }',
      '--bb-a-50 refers to --bb-a-500, which is not declared',
    ],
    [
      'a loop of references',
      ':root { --bb-a-1: var(--bb-a-2); --bb-a-2: var(--bb-a-1); }',
      '--bb-a-1 refers to itself through a-1, a-2',
    ],
    [
      'a value it cannot compute',
      ':root { --bb-a-1: rgb(0 0 0); }',
      "Can't read --bb-a-1: rgb(0 0 0)",
    ],
    [
      'a chroma given in percent',
      ':root { --bb-a-1: oklch(50% 10% 20); }',
      "Can't read --bb-a-1: oklch(50% 10% 20)",
    ],
    [
      'an unknown channel keyword',
      ':root { --bb-a-5: oklch(50% 0.1 20); --bb-a-1: oklch(from var(--bb-a-5) 90% x h); }',
      "Can't read --bb-a-1",
    ],
    [
      'a relative colour from a hex colour',
      ':root { --bb-a-5: #000000; --bb-a-1: oklch(from var(--bb-a-5) 90% c h); }',
      "Can't read --bb-a-1",
    ],
    [
      'a property declared twice',
      ':root { --bb-a-1: #000000; --bb-a-1: #ffffff; }',
      '--bb-a-1 is declared twice',
    ],
    [
      'a colour without a shade',
      ':root { --bb-ink: #000000; }',
      '--bb-ink is a colour but not named --bb-{family}-{shade}',
    ],
  ])('rejects %s', (_, source, message) => {
    expect(() => deriveTokens(source)).toThrow(message);
  });
});

describe('readDeclarations', () => {
  it('ignores comments and other properties and joins values spread over lines', () => {
    const source = `/* --bb-x-1: #000000; */ :root { color: red; --bb-x-2:\n  oklch(50%   0.1\n 20); --other: 1px; }`;
    expect([...readDeclarations(source)]).toEqual([['x-2', 'oklch(50% 0.1 20)']]);
  });
});
