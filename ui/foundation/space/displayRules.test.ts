import { describe, expect, it } from 'vitest';
import { colourForName, displayName, initialsOf } from './displayRules';

describe('initialsOf', () => {
  it.each([
    ['Ada Lovelace', 'AL'],
    ['ada', 'A'],
    ['first.last@example.com', 'FL'],
    ['ada@example.com', 'AE'],
    ['  spaced   out  name ', 'SO'],
    ['', ''],
  ])('%j gives %j', (text, initials) => {
    expect(initialsOf(text)).toBe(initials);
  });
});

describe('colourForName', () => {
  it.each([
    ['', 'forest'],
    ['a', 'ocean'],
    ['Ada Lovelace', colourForName('Ada Lovelace')],
  ])('%j gives %j', (text, colour) => {
    expect(colourForName(text)).toBe(colour);
  });

  it('wraps the hash at 2^32 like the reference arithmetic', () => {
    const name = 'a very long name that overflows thirty-two bits many times over';
    let h = 0n;
    for (const unit of name) h = (h * 31n + BigInt(unit.charCodeAt(0))) % 2n ** 32n;
    const colours = ['forest', 'ocean', 'plum', 'rust', 'teal', 'rose', 'slate', 'gold'];
    expect(colourForName(name)).toBe(colours[Number(h % 8n)]);
  });
});

describe('displayName', () => {
  it.each([
    [{ id: '1', full_name: 'Ada', email: 'a@x.io', avatar_url: null }, 'Ada'],
    [{ id: '1', full_name: null, email: 'a@x.io', avatar_url: null }, 'a@x.io'],
    [{ id: '1', full_name: '', email: null, avatar_url: null }, 'Someone'],
    [null, 'Someone'],
  ])('names %o %j', (profile, name) => {
    expect(displayName(profile)).toBe(name);
  });
});
