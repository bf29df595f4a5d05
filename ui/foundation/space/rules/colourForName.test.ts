import { describe, expect, it } from 'vitest';
import { colourForName } from './colourForName';

describe('colourForName', () => {
  it.each([
    ['', 'forest'],
    ['a', 'ocean'],
    ['ab', 'ocean'],
    ['Zoë', 'slate'],
    // Long enough for the hash to pass 2^32 and wrap.
    ['Ada Lovelace', 'rust'],
    ['Grace Hopper', 'teal'],
    ['ada@example.org', 'slate'],
    ['The quick brown fox jumps over the lazy dog', 'rust'],
    // One character outside the basic plane counts by its first UTF-16 unit only.
    ['😀', 'rose'],
  ])('colours %j %s', (text, expected) => {
    expect(colourForName(text)).toBe(expected);
  });
});
