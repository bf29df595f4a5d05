import { isDesktop } from '@hearthkit/core';
import { onOpenUrl } from '@hearthkit/deep-link';
import { openUrl } from '@hearthkit/opener';
import type { SupabaseClient } from '@supabase/supabase-js';
import { deployment } from '../deployment';
import { auth } from '../session/authClient';
import type { ProviderResult } from './providerResult';
import { parseProviders, type ProviderId } from './providers';

/** What the sign-in screen needs from the backend and the shell. */
export interface SignInServices {
  auth: Pick<SupabaseClient['auth'], 'signInWithPassword' | 'signUp'>;
  providers: readonly ProviderId[];
  /** Starts a provider sign-in; aborting `signal` cancels the wait for the browser. */
  startProvider(provider: ProviderId, signal?: AbortSignal): Promise<ProviderResult>;
  resetPassword(email: string): Promise<boolean>;
}

// Parsed when the page loads, so a wrong setting fails at once rather than at the first click.
const offered = parseProviders(deployment.authProviders);

/** The page's sign-in services over the one backend client and the desktop shell. */
export const signInServices: SignInServices = {
  auth,
  providers: offered,
  // The provider and reset flows load when first used: the sign-in screen paints without them.
  startProvider: async (provider, signal) => {
    const { signInWithProvider } = await import('./signInWithProvider');
    return signInWithProvider(
      provider,
      auth,
      { isDesktop, onDeepLink: onOpenUrl, openUrl },
      undefined,
      signal,
    );
  },
  resetPassword: async (email) => {
    const loaded = await import('./requestPasswordReset').catch(() => null);
    // A reset that could not be sent reads as no answer, as a failed request does.
    if (!loaded) return false;
    return loaded.requestPasswordReset(email, {
      baseUrl: deployment.backendUrl,
      publishableKey: deployment.publishableKey,
    });
  },
};
