/** The longest channel name the form takes. */
export const channelNameLimit = 80;

/**
 * A channel name as typed, rewritten to what the service stores: lower case, each run of white
 * space one "-", and every character but "a"–"z", digits, "-" and "_" dropped (so accented and
 * non-Latin letters go rather than being transliterated).
 */
export function normaliseChannelName(typed: string): string {
  return typed
    .toLocaleLowerCase()
    .replace(/\s+/gu, '-')
    .replace(/[^a-z0-9_-]/g, '')
    .slice(0, channelNameLimit);
}

/** Whether a channel can be created: a hub is chosen and the name starts with a letter or digit. */
export function canCreateChannel(hubId: string | null, name: string): boolean {
  return hubId !== null && /^[a-z0-9]/.test(name);
}
