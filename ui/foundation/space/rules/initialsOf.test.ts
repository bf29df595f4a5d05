import { describe, expect, it } from 'vitest';
import { initialsOf } from './initialsOf';

describe('initialsOf', () => {
  it.each([
    ['Ada Lovelace', 'AL'],
    ['ada lovelace', 'AL'],
    ['Ada', 'A'],
    ['Ada King Lovelace', 'AK'],
    ['  Ada \t\n Lovelace  ', 'AL'],
    ['ada@example.org', 'AE'],
    ['first.last@example.org', 'FL'],
    ['.ada..@@lovelace', 'AL'],
    ['', ''],
    ['   ', ''],
    ['@.', ''],
    ['émile zola', 'ÉZ'],
    ['𝒜da Byron', '𝒜B'],
  ])('gives %j the initials %j', (text, expected) => {
    expect(initialsOf(text)).toBe(expected);
  });
});
