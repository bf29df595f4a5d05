import { describe, expect, it } from 'vitest';
import { nameChanged, storageLine } from './storageLine';

describe('storageLine', () => {
  it.each([
    [0, '0 B of 500 MB file storage used'],
    [undefined, '0 B of 500 MB file storage used'],
    [1536, '2 KB of 500 MB file storage used'],
    [5_400_000, '5.1 MB of 500 MB file storage used'],
    [524_288_000, '500 MB of 500 MB file storage used'],
  ])('%j bytes read %j', (bytes, line) => {
    expect(storageLine(bytes)).toBe(line);
  });
});

describe('nameChanged', () => {
  it.each([
    ['Studio', 'Studio', false],
    ['  Studio  ', 'Studio', false],
    ['   ', 'Studio', false],
    ['Studio 2', 'Studio', true],
    [' New ', null, true],
  ])('%j against %j → %j', (typed, current, changed) => {
    expect(nameChanged(typed, current)).toBe(changed);
  });
});
