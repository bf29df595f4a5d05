import { describe, expect, it } from 'vitest';
import { flip, isOn, readPreferences, type Preferences } from './preferences';

const prefs: Preferences = { email_dms: true, email_mentions: false, digest: 'daily' };

describe('flip', () => {
  it.each([
    ['email_dms', false, { email_dms: false }],
    ['email_mentions', true, { email_mentions: true }],
    ['digest', false, { digest: 'off' }],
    ['digest', true, { digest: 'daily' }],
  ] as const)('%s to %s sends only %o', (key, on, body) => {
    const result = flip(prefs, key, on);
    expect(result.body).toEqual(body);
    expect(isOn(result.next, key)).toBe(on);
  });
});

describe('readPreferences', () => {
  it('reads the service answer and refuses one without preferences', () => {
    expect(readPreferences({ preferences: prefs })).toEqual(prefs);
    expect(readPreferences({ preferences: { digest: 'weekly' } })).toEqual({
      email_dms: false,
      email_mentions: false,
      digest: 'off',
    });
    expect(readPreferences(null)).toBeNull();
  });
});
