/** Folds a text for matching: canonical decomposition, combining marks removed, lower case. */
function fold(text: string): string {
  return text
    .normalize('NFD')
    .replace(/\p{M}+/gu, '')
    .toLocaleLowerCase();
}

/** Whether `text` contains every white-space separated word of `query`, ignoring accents and case. */
export function textMatches(query: string, text: string): boolean {
  const words = fold(query)
    .split(/\s+/)
    .filter((word) => word !== '');
  const haystack = fold(text);
  return words.every((word) => haystack.includes(word));
}
