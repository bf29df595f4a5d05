import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import {
  frameCopyKey,
  frameCopyLimit,
  frameCopyToPaint,
  removeFrameCopy,
  removeFrameCopyWithFirstContent,
  type CopyStart,
} from './frameCopy';
import { storedFrameCopy } from '../shell/serialiseFrame';

const sheet = '/assets/index-abc.css';
const html = '<div class="flex h-full">frame</div>';
const stored = storedFrameCopy(sheet, html);
const base: CopyStart = { desktop: true, lastUser: 'u1', hash: '', sheet, stored };

// Each start, and the markup it paints (null: none).
const starts: [string, Partial<CopyStart>, string | null][] = [
  ['the last user at the page root', {}, html],
  ['the root written "#/"', { hash: '#/' }, html],
  ['the root written "#"', { hash: '#' }, html],
  ['the web build', { desktop: false }, null],
  ['no last user', { lastUser: null }, null],
  ['a start at another address', { hash: '#/s/s1/c/c1' }, null],
  ['no copy', { stored: null }, null],
  ['a page without its style sheet', { sheet: null }, null],
  ['a copy drawn under another style sheet', { sheet: '/assets/index-new.css' }, null],
  ['a copy that is not JSON', { stored: '<div>' }, null],
  ['a copy that is JSON null', { stored: 'null' }, null],
  ['a copy of another format', { stored: JSON.stringify({ v: 2, sheet, html }) }, null],
  ['a copy without markup', { stored: JSON.stringify({ v: 1, sheet, html: 5 }) }, null],
  [
    'an over-size copy',
    { stored: JSON.stringify({ v: 1, sheet, html: 'x'.repeat(frameCopyLimit) }) },
    null,
  ],
];

describe('frameCopyToPaint', () => {
  it.each(starts)('%s', (_, change, expected) => {
    expect(frameCopyToPaint({ ...base, ...change })).toBe(expected);
  });
});

// The script in index.html that paints the copy before the UI's scripts run: the same decisions.
const page = readFileSync(path.join(import.meta.dirname, '../../index.html'), 'utf8');
const bootScript = /<script>([\s\S]*?)<\/script>/.exec(page)?.[1] ?? '';

describe('the boot script of index.html', () => {
  afterEach(() => {
    document.head.innerHTML = '';
    document.body.innerHTML = '';
    delete window.__HEARTHKIT__;
    window.location.hash = '';
  });

  function runAt(start: CopyStart) {
    if (start.desktop)
      window.__HEARTHKIT__ = { invoke: async () => null, listen: async () => () => {} };
    if (start.lastUser) localStorage.setItem('last-user', start.lastUser);
    if (start.stored !== null)
      localStorage.setItem(frameCopyKey(start.lastUser ?? 'u1'), start.stored);
    window.location.hash = start.hash;
    if (start.sheet) document.head.innerHTML = `<link rel="stylesheet" href="${start.sheet}">`;
    document.body.innerHTML = '<div id="root"></div>';
    new Function(bootScript)();
    return document.getElementById('frame-copy');
  }

  it('is a small inline script', () => {
    expect(bootScript.length).toBeGreaterThan(100);
    expect(bootScript.length).toBeLessThan(2000);
  });

  it.each(starts)('%s', (_, change, expected) => {
    const copy = runAt({ ...base, ...change });
    if (expected === null) {
      expect(copy).toBeNull();
      return;
    }
    expect(copy?.innerHTML).toBe(expected);
    // Outside React's root, hidden from assistive technology and out of reach of input.
    expect(copy?.parentElement).toBe(document.body);
    expect(copy?.getAttribute('aria-hidden')).toBe('true');
    expect(copy?.hasAttribute('inert')).toBe(true);
    expect(document.getElementById('root')?.childElementCount).toBe(0);
  });

  it('paints nothing, and fails nothing, when local storage is refused', () => {
    const original = Object.getOwnPropertyDescriptor(window, 'localStorage');
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get: () => {
        throw new Error('refused');
      },
    });
    try {
      window.__HEARTHKIT__ = { invoke: async () => null, listen: async () => () => {} };
      expect(() => new Function(bootScript)()).not.toThrow();
      expect(document.getElementById('frame-copy')).toBeNull();
    } finally {
      if (original) Object.defineProperty(window, 'localStorage', original);
    }
  });

  it('is taken off the screen by removeFrameCopy', () => {
    runAt(base);
    removeFrameCopy();
    expect(document.getElementById('frame-copy')).toBeNull();
    expect(() => removeFrameCopy()).not.toThrow();
  });
});

describe('removeFrameCopyWithFirstContent', () => {
  it("takes the copy off when the root first shows anything, before that content's paint", async () => {
    document.body.innerHTML = '<div id="root"></div><div id="frame-copy"></div>';
    const root = document.getElementById('root') as HTMLElement;
    removeFrameCopyWithFirstContent(root);
    await Promise.resolve();
    expect(document.getElementById('frame-copy')).not.toBeNull();
    root.append(document.createElement('main'));
    // Mutation records arrive as a microtask: before the page paints again.
    await Promise.resolve();
    expect(document.getElementById('frame-copy')).toBeNull();
    document.body.innerHTML = '';
  });
});
