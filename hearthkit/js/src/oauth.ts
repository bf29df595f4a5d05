// The host's one-shot OAuth listener on the loopback interface.
import { invoke, type UnlistenFn } from './core';
import { listen } from './event';

/** The event carrying the full callback address, e.g. "http://127.0.0.1:4711/auth/callback?code=…". */
export const OAUTH_CALLBACK_EVENT = 'hearthkit://oauth-callback';

/** Starts a listener on 127.0.0.1 and resolves with its port. */
export function oauthListen(): Promise<number> {
  return invoke<number>('oauth_listen');
}

/** Calls `handler` with the callback address each time a listener receives one. */
export function onOAuthCallback(handler: (url: string) => void): Promise<UnlistenFn> {
  return listen<unknown>(OAUTH_CALLBACK_EVENT, (event) => {
    if (typeof event.payload === 'string') handler(event.payload);
  });
}
