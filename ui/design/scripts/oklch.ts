/** A colour in the OKLCH space: lightness 0–1, chroma, hue in degrees. */
export interface Oklch {
  l: number;
  c: number;
  h: number;
}

/** Converts an OKLCH colour to a `#rrggbb` sRGB colour, clipping each channel that falls outside sRGB. */
export function oklchToHex({ l, c, h }: Oklch): string {
  const hue = (h * Math.PI) / 180;
  const a = c * Math.cos(hue);
  const b = c * Math.sin(hue);
  const lms = [
    l + 0.3963377774 * a + 0.2158037573 * b,
    l - 0.1055613458 * a - 0.0638541728 * b,
    l - 0.0894841775 * a - 1.291485548 * b,
  ].map((v) => v ** 3) as [number, number, number];
  const [L, M, S] = lms;
  const linear = [
    4.0767416621 * L - 3.3077115913 * M + 0.2309699292 * S,
    -1.2684380046 * L + 2.6097574011 * M - 0.3413193965 * S,
    -0.0041960863 * L - 0.7034186147 * M + 1.707614701 * S,
  ];
  return '#' + linear.map((v) => byteHex(gammaEncode(v))).join('');
}

/** Applies the sRGB transfer curve to one linear channel. */
function gammaEncode(v: number): number {
  return v <= 0.0031308 ? 12.92 * v : 1.055 * Math.pow(v, 1 / 2.4) - 0.055;
}

/** Clips a channel to 0–1 and writes it as two hexadecimal digits. */
function byteHex(v: number): string {
  const byte = Math.round(Math.min(1, Math.max(0, v)) * 255);
  return byte.toString(16).padStart(2, '0');
}
