import { describe, expect, it } from 'vitest';
import type { Profile } from '../types';
import { displayName } from './displayName';

const person = (full_name: string | null, email: string | null): Profile => ({
  id: 'u1',
  full_name,
  email,
  avatar_url: null,
});

describe('displayName', () => {
  it.each([
    ['the full name', person('Ada Lovelace', 'ada@example.org'), 'Ada Lovelace'],
    ['the e-mail without a name', person(null, 'ada@example.org'), 'ada@example.org'],
    ['the e-mail when the name is blank', person('  ', 'ada@example.org'), 'ada@example.org'],
    ['"Someone" without either', person(null, null), 'Someone'],
    ['"Someone" for empty texts', person('', ''), 'Someone'],
    ['"Someone" for a missing profile', null, 'Someone'],
    ['"Someone" for an undefined profile', undefined, 'Someone'],
  ])('gives %s', (_, profile, expected) => {
    expect(displayName(profile)).toBe(expected);
  });
});
