import { describe, expect, it } from 'vitest';
import { canCreateChannel, normaliseChannelName } from './channelName';

describe('normaliseChannelName', () => {
  it.each([
    ['Q3 Budget', 'q3-budget'],
    [' Launch  Plans!', '-launch-plans'],
    ['Café Talk', 'caf-talk'],
    ['a - b', 'a---b'],
    ['tab\there\nnewline', 'tab-here-newline'],
    ['ÜBER_cool', 'ber_cool'],
    ['日本語 chat', '-chat'],
    ['dots.and,commas;', 'dotsandcommas'],
    ['already-fine_1', 'already-fine_1'],
    ['', ''],
  ])('turns %j into %j', (typed, normal) => {
    expect(normaliseChannelName(typed)).toBe(normal);
  });

  it('keeps at most 80 characters and is stable when applied again', () => {
    const long = normaliseChannelName('x'.repeat(100));
    expect(long).toHaveLength(80);
    expect(normaliseChannelName(normaliseChannelName('Some Name! é'))).toBe('some-name-');
  });
});

describe('canCreateChannel', () => {
  it.each([
    ['h1', 'launch-plans', true],
    ['h1', '9lives', true],
    ['h1', '-launch-plans', false],
    ['h1', '_draft', false],
    ['h1', '', false],
    [null, 'launch-plans', false],
  ])('hub %j and name %j → %j', (hub, name, ok) => {
    expect(canCreateChannel(hub, name)).toBe(ok);
  });
});
