import generated from './tokens.json';

/** The colour families of the token object, each with its shades (or, for "space", its colour names). */
export type ColourFamily =
  'brand' | 'neutral' | 'dark' | 'active' | 'highlight' | 'accent' | 'danger' | 'space';

/** The token object: hexadecimal colours by family and shade, spacing and radii in pixels. */
export interface Tokens {
  colors: Readonly<Record<string, Readonly<Record<string, string>>>>;
  spacing: Readonly<Record<string, number>>;
  radius: Readonly<Record<string, number>>;
}

/** The tokens generated from tokens.css by `npm run tokens`. */
export const tokens: Tokens = generated;

/** Looks up a colour by family and shade, failing clearly when the generated tokens lack it. */
export function colourOf(
  from: Tokens,
  family: ColourFamily | (string & {}),
  shade: string | number,
): string {
  const scale = Object.hasOwn(from.colors, family) ? from.colors[family] : undefined;
  const key = String(shade);
  const hex = scale && Object.hasOwn(scale, key) ? scale[key] : undefined;
  if (hex === undefined) throw new Error(`No --bb-${family}-${key} in the generated tokens`);
  return hex;
}
