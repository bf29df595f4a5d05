// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { caretAfterChange, emojiByName, replaceEmojiShortcode } from './emojiReplace';
import { EmojiTable } from './emojiTable';

describe('EmojiTable', () => {
  it('holds 156 entries, each with at least one name', () => {
    expect(EmojiTable).toHaveLength(156);
    expect(EmojiTable.every((entry) => entry.names.length > 0)).toBe(true);
  });

  it('knows every name once', () => {
    const names = EmojiTable.flatMap((entry) => entry.names);
    expect(new Set(names).size).toBe(names.length);
    expect(emojiByName.size).toBe(names.length);
  });
});

describe('replaceEmojiShortcode', () => {
  it.each<[string, number | undefined, { text: string; caret: number } | null]>([
    [':+1:', undefined, { text: '👍', caret: 2 }],
    ['ok :TADA:', undefined, { text: 'ok 🎉', caret: 5 }],
    ['a :heart: b', 9, { text: 'a ❤️ b', caret: 4 }],
    [':xyz:', undefined, null],
    ['x:tada:', undefined, null],
    [':tada: ', undefined, null],
    [':tada', undefined, null],
    ['::', undefined, null],
  ])('%j', (text, caret, expected) => {
    expect(replaceEmojiShortcode(text, caret ?? text.length)).toEqual(expected);
  });
});

describe('caretAfterChange', () => {
  it.each([
    [3, 5, 6, 4],
    [5, 5, 2, 2],
    [1, 5, 0, 0],
  ])('from %i in %i characters to %i characters lands at %i', (caret, before, after, expected) => {
    expect(caretAfterChange(caret, before, after)).toBe(expected);
  });
});
