import { isGifAddress, type GifHost } from './gifAddress';

/** Quoted bodies longer than this are cut short. */
export const maxQuotedLength = 300;

/** Builds the "> Name: body" lines the "Quote" action puts in front of the composer's text. */
export function quoteText(authorName: string, body: string, gifHost?: GifHost): string {
  const lines = body.split('\n');
  let quoted = 0;
  while (quoted < lines.length && (lines[quoted] ?? '').startsWith('> ')) quoted += 1;
  let rest = lines.slice(quoted).join('\n').trimStart().trimEnd();
  if (rest.length > maxQuotedLength) rest = `${cutAt(rest, maxQuotedLength).trimEnd()}…`;
  const firstLine = rest.split('\n', 1)[0] ?? '';
  const separator = isGifAddress(firstLine, gifHost) ? ':\n' : ': ';
  const text = `${authorName}${separator}${rest || '(attachment)'}`;
  return `${text
    .split('\n')
    .map((line) => `> ${line}`)
    .join('\n')}\n`;
}

/** Cuts a text to at most `length` code units without splitting a character in two. */
function cutAt(text: string, length: number): string {
  const last = text.charCodeAt(length - 1);
  const splitsPair = last >= 0xd800 && last <= 0xdbff;
  return text.slice(0, splitsPair ? length - 1 : length);
}
