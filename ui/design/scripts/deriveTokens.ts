import { oklchToHex, type Oklch } from './oklch';

/** The token object handed to code: hexadecimal colours by family and shade, spacing and radii in pixels. */
export interface TokenSheet {
  colors: Record<string, Record<string, string>>;
  spacing: Record<string, number>;
  radius: Record<string, number>;
}

type Value =
  { kind: 'oklch'; colour: Oklch } | { kind: 'hex'; hex: string } | { kind: 'px'; px: number };

/** Collects the "--bb-" custom properties of a style sheet, by name without the prefix, in source order. */
export function readDeclarations(css: string): Map<string, string> {
  const declarations = new Map<string, string>();
  const source = css.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const match of source.matchAll(/--bb-([a-z0-9-]+)\s*:\s*([^;{}]+);/g)) {
    const [, name, value] = match as unknown as [string, string, string];
    if (declarations.has(name)) throw new Error(`--bb-${name} is declared twice`);
    declarations.set(name, value.trim().replace(/\s+/g, ' '));
  }
  return declarations;
}

/** Computes the token object from a style sheet's "--bb-" properties, the way the browser resolves them. */
export function deriveTokens(css: string): TokenSheet {
  const declarations = readDeclarations(css);
  const sheet: TokenSheet = { colors: {}, spacing: {}, radius: {} };
  const resolved = new Map<string, Value>();
  for (const name of declarations.keys()) {
    const value = evaluate(name, declarations, resolved, []);
    const split = name.lastIndexOf('-');
    const group = name.slice(0, split);
    const key = name.slice(split + 1);
    if (value.kind === 'px') {
      if (group === 'spacing') sheet.spacing[key] = value.px;
      if (group === 'radius') sheet.radius[key] = value.px;
      continue;
    }
    if (split <= 0) throw new Error(`--bb-${name} is a colour but not named --bb-{family}-{shade}`);
    const hex = value.kind === 'hex' ? value.hex : oklchToHex(value.colour);
    (sheet.colors[group] ??= {})[key] = hex;
  }
  return sheet;
}

/** Resolves one property, following var() references and relative colours. */
function evaluate(
  name: string,
  declarations: Map<string, string>,
  resolved: Map<string, Value>,
  path: string[],
): Value {
  const known = resolved.get(name);
  if (known) return known;
  if (path.includes(name))
    throw new Error(`--bb-${name} refers to itself through ${path.join(', ')}`);
  const text = declarations.get(name);
  if (text === undefined)
    throw new Error(`--bb-${path.at(-1) ?? name} refers to --bb-${name}, which is not declared`);
  const value = parseValue(text, (ref) => evaluate(ref, declarations, resolved, [...path, name]));
  if (!value) throw new Error(`Can't read --bb-${name}: ${text}`);
  resolved.set(name, value);
  return value;
}

/** Parses a hex colour, a pixel length, a var() reference, an oklch() colour or a relative oklch(from …) colour. */
function parseValue(text: string, lookup: (name: string) => Value): Value | null {
  const hex = /^#([0-9a-f]{6})$/i.exec(text);
  if (hex) return { kind: 'hex', hex: text.toLowerCase() };
  const px = /^(\d+(?:\.\d+)?)px$/.exec(text);
  if (px) return { kind: 'px', px: Number(px[1]) };
  const ref = /^var\(--bb-([a-z0-9-]+)\)$/.exec(text);
  if (ref) return lookup(ref[1]!);
  const oklch = /^oklch\((.*)\)$/.exec(text);
  if (!oklch) return null;
  const parts = oklch[1]!.trim().split(/ (?![^(]*\))/);
  if (parts[0] === 'from') {
    const origin = parts.length === 5 ? parseValue(parts[1]!, lookup) : null;
    if (origin?.kind !== 'oklch') return null;
    return channels(parts.slice(2), origin.colour);
  }
  return parts.length === 3 ? channels(parts, null) : null;
}

/** Reads lightness, chroma and hue, where a relative colour may use its origin's l, c and h. */
function channels(parts: string[], origin: Oklch | null): Value | null {
  const [l, c, h] = parts.map((part, index) => channel(part, origin, index === 0));
  if (l == null || c == null || h == null) return null;
  return { kind: 'oklch', colour: { l, c, h } };
}

/** Reads one channel: a number, a lightness percentage, a keyword of the origin, or calc(keyword * or / number). */
function channel(part: string, origin: Oklch | null, isLightness: boolean): number | null {
  if (isLightness && /^\d+(\.\d+)?%$/.test(part)) return Number(part.slice(0, -1)) / 100;
  if (/^-?\d+(\.\d+)?$/.test(part)) return Number(part);
  if (origin && (part === 'l' || part === 'c' || part === 'h')) return origin[part];
  const calc = /^calc\(([lch]) ([*/]) (\d+(?:\.\d+)?)\)$/.exec(part);
  if (!origin || !calc) return null;
  const base = origin[calc[1] as 'l' | 'c' | 'h'];
  const factor = Number(calc[3]);
  return calc[2] === '*' ? base * factor : base / factor;
}
