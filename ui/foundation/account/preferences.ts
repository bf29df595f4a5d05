// The person's e-mail notification preferences and the one-key change each switch sends.

/** The preferences as the chat service keeps them. */
export interface Preferences {
  email_dms: boolean;
  email_mentions: boolean;
  digest: 'daily' | 'off';
}

/** The key each switch changes. */
export type PreferenceKey = keyof Preferences;

/** The switches in the order shown, with their labels and hints. */
export const preferenceSwitches: { key: PreferenceKey; label: string; hint?: string }[] = [
  {
    key: 'email_dms',
    label: 'Email me about direct messages',
    hint: "Only if you haven't seen them after a few minutes.",
  },
  { key: 'email_mentions', label: 'Email me about mentions' },
  { key: 'digest', label: 'Daily digest', hint: "One email a day saying what's waiting." },
];

/** Reads the service's `preferences`, or null when the answer lacks them. */
export function readPreferences(answer: unknown): Preferences | null {
  const p = (answer as { preferences?: Record<string, unknown> } | null)?.preferences;
  if (typeof p !== 'object' || p === null) return null;
  return {
    email_dms: p.email_dms === true,
    email_mentions: p.email_mentions === true,
    digest: p.digest === 'daily' ? 'daily' : 'off',
  };
}

/** Whether a switch is on. */
export function isOn(preferences: Preferences, key: PreferenceKey): boolean {
  return key === 'digest' ? preferences.digest === 'daily' : preferences[key];
}

/** The preferences after flipping one switch, and the body that sends only that key. */
export function flip(
  preferences: Preferences,
  key: PreferenceKey,
  on: boolean,
): { next: Preferences; body: Partial<Preferences> } {
  const body: Partial<Preferences> =
    key === 'digest' ? { digest: on ? 'daily' : 'off' } : { [key]: on };
  return { next: { ...preferences, ...body }, body };
}
