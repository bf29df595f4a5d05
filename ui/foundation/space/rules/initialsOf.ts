/**
 * Up to two upper-case initials of a text: the first letters of its first two pieces
 * once split at white space, "@" and "." (so "Ada Lovelace" gives "AL", "ada@example.org" "AE").
 */
export function initialsOf(text: string): string {
  return text
    .split(/[\s@.]+/)
    .filter((piece) => piece !== '')
    .slice(0, 2)
    .map((piece) => String.fromCodePoint(piece.codePointAt(0)!).toUpperCase())
    .join('');
}
