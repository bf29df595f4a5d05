import { describe, expect, it } from 'vitest';
import { hubLabel } from './hubLabel';

describe('hubLabel', () => {
  it.each([
    [{ name: 'Engineering', visibility: 'public' as const }, 'Engineering'],
    [{ name: 'Leadership', visibility: 'private' as const }, 'Leadership · Private'],
  ])('labels %o as %s', (hub, expected) => {
    expect(hubLabel(hub)).toBe(expected);
  });
});
