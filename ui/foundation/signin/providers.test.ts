import { describe, expect, it } from 'vitest';
import { parseProviders } from './providers';

describe('parseProviders', () => {
  it.each([
    ['google', ['google']],
    [' Google , github,,APPLE ', ['google', 'github', 'apple']],
    ['github,google,GitHub', ['github', 'google']],
    ['', []],
    [' , ', []],
    [
      ['google', ' Apple'],
      ['google', 'apple'],
    ],
    [[], []],
  ])('reads %j as %j', (setting, expected) => {
    expect(parseProviders(setting)).toEqual(expected);
  });

  it('names the setting, the unknown entry and the supported ids', () => {
    expect(() => parseProviders('google, Facebook')).toThrow(
      'supabase.auth_providers: unknown provider "facebook"; supported: google, github, apple',
    );
  });
});
