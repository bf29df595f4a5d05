/** The identity providers this UI knows, with their button names. */
export const providerNames = { google: 'Google', github: 'GitHub', apple: 'Apple' } as const;

/** The id of a supported identity provider. */
export type ProviderId = keyof typeof providerNames;

function isProviderId(value: string): value is ProviderId {
  return Object.hasOwn(providerNames, value);
}

/** Reads the offered-providers setting: trimmed, lower-cased, blanks skipped, first place kept. */
export function parseProviders(setting: string | readonly string[]): ProviderId[] {
  const entries = typeof setting === 'string' ? setting.split(',') : setting;
  const found: ProviderId[] = [];
  for (const raw of entries) {
    const entry = String(raw).trim().toLowerCase();
    if (entry === '') continue;
    if (!isProviderId(entry)) {
      throw new Error(
        `supabase.auth_providers: unknown provider "${entry}"; supported: ${Object.keys(providerNames).join(', ')}`,
      );
    }
    if (!found.includes(entry)) found.push(entry);
  }
  return found;
}
