import type { TextAndCaret } from './emojiReplace';

/** Puts quote text in front of the composer's text, with the caret at the end. */
export function withQuote(text: string, quote: string): TextAndCaret {
  const next = quote + text;
  return { text: next, caret: next.length };
}

/** Puts a GIF's address on a line of its own at the end of the text, with the caret after it. */
export function withGif(text: string, address: string): TextAndCaret {
  const kept = text.trimEnd();
  const next = `${kept}${kept ? '\n' : ''}${address}\n`;
  return { text: next, caret: next.length };
}

/** Replaces the selection with pasted text and puts the caret after it. */
export function withPaste(text: string, start: number, end: number, pasted: string): TextAndCaret {
  return { text: text.slice(0, start) + pasted + text.slice(end), caret: start + pasted.length };
}
