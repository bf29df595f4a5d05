import type { Channel, Profile, SpaceColour } from './records';

/** The eight space colours, in the order `colourForName` indexes them. */
export const spaceColours: readonly SpaceColour[] = [
  'forest',
  'ocean',
  'plum',
  'rust',
  'teal',
  'rose',
  'slate',
  'gold',
];

/** A person's shown name: full name, else e-mail, else "Someone". */
export function displayName(profile: Profile | null | undefined): string {
  return profile?.full_name || profile?.email || 'Someone';
}

/** Up to two initials: first letters of the first two pieces split at spaces, "@" and ".". */
export function initialsOf(text: string): string {
  return text
    .split(/[\s@.]+/)
    .filter((piece) => piece !== '')
    .slice(0, 2)
    .map((piece) => [...piece][0]!.toUpperCase())
    .join('');
}

/** A stable space colour for a name (a 31-multiplier hash over UTF-16 units). */
export function colourForName(text: string): SpaceColour {
  let h = 0;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) >>> 0;
  return spaceColours[h % 8]!;
}

/** Channel order: by reorder position, then membership, then name in the locale's order. */
export function channelOrder(a: Channel, b: Channel): number {
  const aHas = a.sort_position !== null && a.sort_position !== undefined;
  const bHas = b.sort_position !== null && b.sort_position !== undefined;
  if (aHas && bHas && a.sort_position !== b.sort_position) {
    return a.sort_position! - b.sort_position!;
  }
  if (aHas !== bHas) return aHas ? -1 : 1;
  if (a.is_member !== b.is_member) return a.is_member ? -1 : 1;
  return (a.name ?? '').localeCompare(b.name ?? '');
}

/** The hexadecimal value of each space colour. */
export const spaceColourValues: Record<SpaceColour, string> = {
  forest: '#006b40',
  ocean: '#0b5fa5',
  plum: '#6b3fa0',
  rust: '#b4441c',
  teal: '#0f766e',
  rose: '#b4235a',
  slate: '#475569',
  gold: '#8a6100',
};

/** The CSS colour of a space colour name ("forest" for an unknown one). */
export function spaceColourCss(colour: string | null | undefined): string {
  const known = spaceColours.includes(colour as SpaceColour) ? (colour as SpaceColour) : 'forest';
  return `var(--bb-space-${known}, ${spaceColourValues[known]})`;
}
