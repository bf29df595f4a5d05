const encoder = new TextEncoder();

/** Splits `value` into pieces of at most `maxBytes` UTF-8 bytes, never inside a character. */
export function splitUtf8(value: string, maxBytes: number): string[] {
  if (!Number.isInteger(maxBytes) || maxBytes < 4) {
    throw new Error(`splitUtf8: maxBytes must be an integer of at least 4, got ${maxBytes}`);
  }
  const chunks: string[] = [];
  let current = '';
  let size = 0;
  for (const character of value) {
    const bytes = encoder.encode(character).length;
    if (size + bytes > maxBytes) {
      chunks.push(current);
      current = '';
      size = 0;
    }
    current += character;
    size += bytes;
  }
  if (current !== '') chunks.push(current);
  return chunks;
}
