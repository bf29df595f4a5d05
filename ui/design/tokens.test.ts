import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { tokenFileText } from './scripts/tokenFile';
import { colourOf, tokens } from './tokens';

const read = (name: string) => readFileSync(join(import.meta.dirname, name), 'utf8');

describe('tokens.json', () => {
  it('is what `npm run tokens` makes from tokens.css', () => {
    expect(read('tokens.json'), 'tokens.json is stale: run `npm run tokens`').toBe(
      tokenFileText(read('tokens.css')),
    );
  });
});

describe('styles.css', () => {
  const styles = read('styles.css');

  it('gives Tailwind a colour for every colour token', () => {
    const missing = Object.entries(tokens.colors)
      .flatMap(([family, scale]) => Object.keys(scale).map((shade) => `${family}-${shade}`))
      .filter((name) => !styles.includes(`--color-${name}: var(--bb-${name});`));
    expect(missing).toEqual([]);
  });

  it.each([
    ['sidebar', 'sidebar-width'],
    ['sidebar-collapsed', 'sidebar-collapsed-width'],
    ['sidebar-header', 'sidebar-header-height'],
    ['mobile-header', 'mobile-header-height'],
    ['space-rail', 'space-rail-width'],
    ['top-bar', 'top-bar-height'],
  ])('sizes the frame with --spacing-%s from --bb-%s', (theme, token) => {
    expect(styles).toContain(`--spacing-${theme}: var(--bb-${token});`);
    expect(read('tokens.css')).toMatch(new RegExp(`--bb-${token}: \\d+px;`));
  });
});

describe('colourOf', () => {
  it.each([
    ['brand', 500, '#00774b'],
    ['active', '600', '#006b40'],
    ['neutral', 50, '#fafaf9'],
    ['space', 'gold', '#8a6100'],
  ])('finds %s %s', (family, shade, hex) => {
    expect(colourOf(tokens, family, shade)).toBe(hex);
  });

  it.each([
    ['highlight', 700],
    ['accent', 600],
    ['active', 900],
    ['purple', 500],
    ['space', 'crimson'],
    ['constructor', 'name'],
    ['brand', 'toString'],
  ])('fails for %s %s', (family, shade) => {
    expect(() => colourOf(tokens, family, shade)).toThrow(
      `No --bb-${family}-${shade} in the generated tokens`,
    );
  });
});
