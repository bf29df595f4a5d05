import { describe, expect, it } from 'vitest';
import { formatClock } from './formatClock';
import { formatSize } from './formatSize';
import { textMatches } from './textMatches';

describe('textMatches', () => {
  it.each([
    ['', 'anything', true],
    ['   ', 'anything', true],
    ['ada', 'Ada Lovelace', true],
    ['love ada', 'Ada Lovelace', true],
    ['ada  byron', 'Ada Lovelace', false],
    ['jose', 'José Álvarez', true],
    ['ÁLV', 'jose alvarez', true],
    ['zoë', 'Zoe', true],
    ['x', '', false],
  ])('query %j against %j gives %s', (query, text, expected) => {
    expect(textMatches(query, text)).toBe(expected);
  });
});

describe('formatClock', () => {
  it.each([
    [new Date(2026, 0, 5, 9, 0), '9 am'],
    [new Date(2026, 0, 5, 21, 5), '9:05 pm'],
    [new Date(2026, 0, 5, 0, 0), '12 am'],
    [new Date(2026, 0, 5, 12, 30), '12:30 pm'],
    [new Date(2026, 0, 5, 11, 59), '11:59 am'],
    [new Date(2026, 0, 5, 13, 1), '1:01 pm'],
  ])('shows %s as %j', (time, text) => {
    expect(formatClock(time.toISOString())).toBe(text);
    expect(formatClock(time.getTime())).toBe(text);
  });

  it('refuses a time that is no time', () => {
    expect(() => formatClock('not a time')).toThrow(RangeError);
  });
});

describe('formatSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1535, '1 KB'],
    [1536, '2 KB'],
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [3.45 * 1048576, '3.5 MB'],
    [10 * 1048576 - 1, '10.0 MB'],
    [10 * 1048576, '10 MB'],
    [524288000, '500 MB'],
  ])('shows %i bytes as %j', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});
