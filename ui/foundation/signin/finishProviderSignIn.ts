import type { SupabaseClient } from '@supabase/supabase-js';
import { fallbackErrorText } from '../chat/errorMessage';
import { failed, thrownText, type ProviderResult } from './providerResult';

/** The backend operations that turn a callback into a session. */
export type CallbackAuth = Pick<SupabaseClient['auth'], 'exchangeCodeForSession' | 'setSession'>;

/** Finishes a provider sign-in from its callback URL: a code to exchange, or tokens to adopt. */
export async function finishProviderSignIn(
  url: string,
  auth: CallbackAuth,
): Promise<ProviderResult> {
  try {
    const parsed = new URL(url);
    const fragment = new URLSearchParams(parsed.hash.replace(/^#/, ''));
    const param = (name: string) =>
      parsed.searchParams.has(name) ? parsed.searchParams.get(name) : fragment.get(name);

    const problem = param('error_description') || param('error');
    if (problem !== null) return failed(problem || fallbackErrorText);

    const code = param('code');
    const accessToken = param('access_token');
    const refreshToken = param('refresh_token');
    let outcome: { error: { message?: string } | null };
    if (code !== null) {
      outcome = await auth.exchangeCodeForSession(code);
    } else if (accessToken !== null && refreshToken !== null) {
      outcome = await auth.setSession({ access_token: accessToken, refresh_token: refreshToken });
    } else {
      return failed('Sign-in returned without a code.');
    }
    return outcome.error
      ? failed(outcome.error.message || fallbackErrorText)
      : { kind: 'signed-in' };
  } catch (error) {
    return failed(thrownText(error) ?? fallbackErrorText);
  }
}
