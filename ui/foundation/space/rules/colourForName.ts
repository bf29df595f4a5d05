import type { SpaceColour } from '../types';
import { spaceColours } from './spaceColours';

/**
 * A stable space colour for a name, for pictures of people without one: a 31-based
 * hash over the first UTF-16 unit of each character, modulo 2^32, picks one of the eight.
 */
export function colourForName(text: string): SpaceColour {
  let hash = 0;
  for (const character of text) {
    hash = (hash * 31 + character.charCodeAt(0)) % 2 ** 32;
  }
  return spaceColours[hash % spaceColours.length]!;
}
