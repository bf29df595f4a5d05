// @vitest-environment node
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium, type Browser, type Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { tokens } from './tokens';

// A real engine resolves the relative-colour rules of tokens.css; its answers must agree with
// the generated hex values. Engines round the last step differently, so one unit per channel is allowed.
const chromiumPath = '/usr/bin/chromium';
const css = readFileSync(join(import.meta.dirname, 'tokens.css'), 'utf8');
const names = Object.entries(tokens.colors).flatMap(([family, scale]) =>
  Object.keys(scale).map((shade) => `${family}-${shade}`),
);

/**
 * Draws each --bb- colour on a canvas in the page and reads back its sRGB bytes, with the brand
 * base optionally replaced on the root, where the scales are declared (a derived property takes
 * its base from the element that declares it, so a base set lower down recolours nothing).
 */
function sample(page: Page, base?: string): Promise<Record<string, number[]>> {
  return page.evaluate(
    ({ names, base }) => {
      const probe = document.createElement('div');
      document.body.append(probe);
      const root = document.documentElement;
      if (base) root.style.setProperty('--bb-brand-500', base);
      const canvas = document.createElement('canvas');
      canvas.width = canvas.height = 1;
      const context = canvas.getContext('2d', { willReadFrequently: true })!;
      const colours: Record<string, number[]> = {};
      for (const name of names) {
        probe.style.color = `var(--bb-${name})`;
        context.clearRect(0, 0, 1, 1);
        context.fillStyle = getComputedStyle(probe).color;
        context.fillRect(0, 0, 1, 1);
        colours[name] = [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];
      }
      probe.remove();
      root.style.removeProperty('--bb-brand-500');
      return colours;
    },
    { names, base },
  );
}

const bytes = (hex: string) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

describe.skipIf(!existsSync(chromiumPath))('tokens.css in a browser', () => {
  let browser: Browser;
  let page: Page;

  beforeAll(async () => {
    browser = await chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
    page = await browser.newPage();
    await page.setContent(`<style>${css}</style>`);
  }, 30_000);

  afterAll(async () => {
    await browser?.close();
  });

  it('computes every colour the generated tokens hold', async () => {
    const colours = await sample(page);
    const off = names.filter((name) => {
      const [family, shade] = [
        name.slice(0, name.lastIndexOf('-')),
        name.slice(name.lastIndexOf('-') + 1),
      ];
      const want = bytes(tokens.colors[family]![shade]!);
      return colours[name]!.some((byte, i) => Math.abs(byte - want[i]!) > 1);
    });
    expect(off).toEqual([]);
  });

  it('recolours the brand and active scales, and only them, from a new brand base', async () => {
    const before = await sample(page);
    const after = await sample(page, 'oklch(50% 0.12 250)');
    const moved = names.filter((name) => after[name]!.join() !== before[name]!.join());
    const expected = names.filter(
      (name) => name.startsWith('brand-') || name.startsWith('active-'),
    );
    expect(moved).toEqual(expected);
  });
});
