import { describe, expect, it } from 'vitest';
import { focusBlocksArrows, isApplePlatform, shortcutFor, type KeyInfo } from './shortcuts';

function key(init: Partial<KeyInfo> & { key: string }): KeyInfo {
  const code =
    init.code ??
    (/^[a-z]$/i.test(init.key)
      ? `Key${init.key.toUpperCase()}`
      : /^\d$/.test(init.key)
        ? `Digit${init.key}`
        : init.key);
  return {
    metaKey: false,
    ctrlKey: false,
    shiftKey: false,
    altKey: false,
    repeat: false,
    isComposing: false,
    ...init,
    code,
  };
}
const meta = (k: string, extra: Partial<KeyInfo> = {}) => key({ key: k, metaKey: true, ...extra });
const ctrl = (k: string, extra: Partial<KeyInfo> = {}) => key({ key: k, ctrlKey: true, ...extra });

describe('shortcutFor', () => {
  it.each([
    ['⌘ alone', true, key({ key: 'Meta', metaKey: true }), 'arm-overlay'],
    ['⌘ repeated', true, key({ key: 'Meta', metaKey: true, repeat: true }), 'disarm-overlay'],
    ['⌘ with Shift', true, key({ key: 'Meta', metaKey: true, shiftKey: true }), null],
    ['Ctrl alone on Linux', false, key({ key: 'Control', ctrlKey: true }), 'arm-overlay'],
    ['Ctrl alone on a Mac', true, key({ key: 'Control', ctrlKey: true }), null],
    ['⌘F', true, meta('f'), 'focus-search'],
    ['⌘⇧F', true, meta('F', { shiftKey: true }), null],
    ['Ctrl+K', false, ctrl('k'), 'select-search'],
    ['⌘K on Linux', false, meta('k'), null],
    ['⌘N', true, meta('n'), 'new-conversation'],
    ['⌘⌥N by physical key', true, meta('˜', { altKey: true, code: 'KeyN' }), 'new-conversation'],
    ['⌘⇧N', true, meta('N', { shiftKey: true }), null],
    ['⌘+ with Shift', true, meta('+', { shiftKey: true, code: 'Equal' }), 'new-channel'],
    ['⌘=', true, meta('=', { code: 'Equal' }), 'new-channel'],
    ['⌘⌥=', true, meta('≠', { altKey: true, code: 'Equal' }), null],
    ['⌘←', true, meta('ArrowLeft'), 'collapse-sidebar'],
    ['Ctrl+→', false, ctrl('ArrowRight'), 'expand-sidebar'],
    ['⌘⇧←', true, meta('ArrowLeft', { shiftKey: true }), null],
    ['a plain letter', true, key({ key: 'k' }), null],
    ['⌘K while composing', true, meta('k', { isComposing: true }), null],
  ])('%s gives %s', (_, apple, event, type) => {
    expect(shortcutFor(event, apple, false)?.type ?? null).toBe(type);
  });

  it.each([
    [meta('3'), true, 2],
    [ctrl('9'), true, 8],
    [ctrl('1'), false, 0],
    [meta('1'), false, 0],
  ])('opens the n-th space with Command or Control on any platform', (event, apple, index) => {
    expect(shortcutFor(event, apple, false)).toEqual({ type: 'open-space', index });
  });

  it.each([meta('3', { shiftKey: true }), meta('0')])('ignores %o for spaces', (event) => {
    expect(shortcutFor(event, true, false)).toBeNull();
  });

  it('leaves the arrows to a text field that holds text', () => {
    expect(shortcutFor(meta('ArrowLeft'), true, true)).toBeNull();
  });
});

describe('focusBlocksArrows', () => {
  it.each([
    ['an empty message box', () => document.createElement('textarea'), false],
    [
      'a message box holding text',
      () => Object.assign(document.createElement('textarea'), { value: 'hi' }),
      true,
    ],
    [
      'a text input holding text',
      () => Object.assign(document.createElement('input'), { value: 'q' }),
      true,
    ],
    [
      'a checkbox',
      () => Object.assign(document.createElement('input'), { type: 'checkbox' }),
      false,
    ],
    [
      'an editable element',
      () => {
        const div = document.createElement('div');
        div.setAttribute('contenteditable', 'true');
        return div;
      },
      true,
    ],
    ['a button', () => document.createElement('button'), false],
  ])('%s: %s', (_, make, blocked) => {
    const element = make();
    document.body.append(element);
    expect(focusBlocksArrows(element)).toBe(blocked);
    element.remove();
  });
});

describe('isApplePlatform', () => {
  it.each([
    ['MacIntel', true],
    ['iPhone', true],
    ['iPad', true],
    ['Linux x86_64', false],
    ['', false],
  ])('%j is Apple: %s', (platform, apple) => {
    expect(isApplePlatform(platform)).toBe(apple);
  });
});
