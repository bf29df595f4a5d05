import { colourOf, tokens } from '../../../design/tokens';
import type { SpaceColour } from '../types';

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

/** The near-white that text and initials are drawn in on a space colour. */
export const onSpaceColour: string = colourOf(tokens, 'neutral', 50);

/** Whether a text names one of the eight space colours. */
export function isSpaceColour(value: unknown): value is SpaceColour {
  return typeof value === 'string' && (spaceColours as readonly string[]).includes(value);
}

/** The hexadecimal value of a space colour. */
export function spaceColourHex(colour: SpaceColour): string {
  return colourOf(tokens, 'space', colour);
}
