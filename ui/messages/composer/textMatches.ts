// FIXME: the shared helper of the same name belongs in the UI foundation; use it once it lands.

/** Normalises a text for matching: accents removed, lower case. */
function normalise(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLocaleLowerCase();
}

/** Tells whether a text contains every word of a query, ignoring accents and case. */
export function textMatches(query: string, text: string): boolean {
  const haystack = normalise(text);
  return normalise(query)
    .split(/\s+/)
    .filter((word) => word.length > 0)
    .every((word) => haystack.includes(word));
}
