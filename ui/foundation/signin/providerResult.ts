/** How a provider sign-in ended. */
export type ProviderResult =
  { kind: 'signed-in' } | { kind: 'cancelled' } | { kind: 'error'; message: string };

/** The deep-link address the provider sends the browser back to. */
export const callbackUrl = 'banterly-desktop://auth/callback';

/** A failed provider sign-in with `message`. */
export function failed(message: string): ProviderResult {
  return { kind: 'error', message };
}

/** The message of a thrown value (an error or a host's error text), or null when it has none. */
export function thrownText(error: unknown): string | null {
  if (error instanceof Error && error.message !== '') return error.message;
  if (typeof error === 'string' && error !== '') return error;
  return null;
}
