/** The first of the texts that has something other than white space in it, or undefined. */
export function firstFilled(...texts: (string | null | undefined)[]): string | undefined {
  return texts.find((text): text is string => typeof text === 'string' && text.trim() !== '');
}
