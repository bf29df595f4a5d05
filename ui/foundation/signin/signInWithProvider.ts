import type { SupabaseClient } from '@supabase/supabase-js';
import { callbackUrl, failed, thrownText, type ProviderResult } from './providerResult';
import { finishProviderSignIn, type CallbackAuth } from './finishProviderSignIn';
import type { ProviderId } from './providers';

/** The backend operations a provider sign-in uses. */
export type ProviderAuth = CallbackAuth & Pick<SupabaseClient['auth'], 'signInWithOAuth'>;

/** The desktop services a provider sign-in uses. */
export interface ProviderDesktop {
  isDesktop(): boolean;
  onDeepLink(handler: (urls: string[]) => void): Promise<() => void>;
  openUrl(url: string): Promise<void>;
}

/** How long to wait for the browser to come back, by default (5 minutes). */
export const providerTimeoutMs = 300_000;

/**
 * Signs in through a provider's page in the system browser, coming back by the deep link.
 * Aborting `signal` (the person cancelled) ends the wait at once with "cancelled"; a callback that
 * arrives after that is ignored.
 */
export async function signInWithProvider(
  provider: ProviderId,
  auth: ProviderAuth,
  desktop: ProviderDesktop,
  timeoutMs: number = providerTimeoutMs,
  signal?: AbortSignal,
): Promise<ProviderResult> {
  if (!desktop.isDesktop()) return failed('Sign-in with a provider needs the desktop app.');
  const cancelled: ProviderResult = { kind: 'cancelled' };
  if (signal?.aborted) return cancelled;
  let stopListening: (() => void) | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let forgetAbort = () => {};
  try {
    let deliver: (url: string) => void = () => {};
    const callback = new Promise<string>((resolve) => (deliver = resolve));
    const abort = new Promise<null>((resolve) => {
      const onAbort = () => resolve(null);
      signal?.addEventListener('abort', onAbort, { once: true });
      forgetAbort = () => signal?.removeEventListener('abort', onAbort);
    });
    stopListening = await desktop.onDeepLink((urls) => {
      const hit = urls.find((url) => url.startsWith(callbackUrl));
      if (hit !== undefined) deliver(hit);
    });
    const { data, error } = await auth.signInWithOAuth({
      provider,
      options: { redirectTo: callbackUrl, skipBrowserRedirect: true },
    });
    if (signal?.aborted) return cancelled;
    if (error || !data?.url) return failed(error?.message || 'Could not start sign-in.');
    await desktop.openUrl(data.url);
    const timeout = new Promise<null>((resolve) => (timer = setTimeout(resolve, timeoutMs, null)));
    const url = await Promise.race([callback, timeout, abort]);
    if (url === null || signal?.aborted) return cancelled;
    return await finishProviderSignIn(url, auth);
  } catch (error) {
    if (signal?.aborted) return cancelled;
    return failed(thrownText(error) ?? 'Could not open sign-in.');
  } finally {
    clearTimeout(timer);
    forgetAbort();
    stopListening?.();
  }
}
