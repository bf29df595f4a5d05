import { EmojiTable } from './emojiTable';

/** Every short name of the table, mapped to its emoji. */
export const emojiByName: ReadonlyMap<string, string> = new Map(
  EmojiTable.flatMap((entry) => entry.names.map((name) => [name, entry.emoji] as const)),
);

const shortcodeBeforeCaret = /(?:^|\s):([a-z0-9_+-]+):$/i;

/** A text with the caret position in it. */
export interface TextAndCaret {
  text: string;
  caret: number;
}

/** Estimates where the caret went after a change: moved by the change in length, within the text. */
export function caretAfterChange(oldCaret: number, oldLength: number, newLength: number): number {
  return Math.max(0, Math.min(oldCaret + (newLength - oldLength), newLength));
}

/** Turns a ":name:" just typed before the caret into its emoji, or answers null when none fits. */
export function replaceEmojiShortcode(text: string, caret: number): TextAndCaret | null {
  const before = text.slice(0, caret);
  const match = shortcodeBeforeCaret.exec(before);
  const emoji = match && emojiByName.get((match[1] ?? '').toLowerCase());
  if (!match || !emoji) return null;
  const start = caret - (match[1] ?? '').length - 2;
  return { text: text.slice(0, start) + emoji + text.slice(caret), caret: start + emoji.length };
}
