import { describe, expect, it } from 'vitest';
import { spaceToOpen, wantsChoice } from './spaceToOpen';

const spaces = [{ id: 's1' }, { id: 's2' }];

describe('spaceToOpen', () => {
  it.each([
    ['the remembered space', spaces, 's2', 's2'],
    ['the first when the remembered one was left', spaces, 's9', 's1'],
    ['the first when none is remembered', spaces, null, 's1'],
    ['nothing without spaces', [], 's1', null],
  ])('opens %s', (_name, list, remembered, expected) => {
    expect(spaceToOpen(list, remembered)).toBe(expected);
  });
});

describe('wantsChoice', () => {
  it.each([
    ['?choose=1', true],
    ['?x=2&choose', true],
    ['', false],
    ['?chosen=1', false],
  ])('%s: %s', (search, expected) => {
    expect(wantsChoice(search)).toBe(expected);
  });
});
