// URLs of the application's scheme ("banterly-desktop:") that the system opened it with.
import { invokeService, type UnlistenFn } from './core';
import { listen } from './event';

/** The event that carries each new batch of URLs. */
export const NEW_URL_EVENT = 'deep-link://new-url';

/** The URLs of the most recent open, or null when the app was not opened by a link. */
export function getCurrent(): Promise<string[] | null> {
  return invokeService<string[] | null>('deep-link', 'get_current');
}

/** Calls `handler` with every batch of URLs the system opens while listening. */
export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<unknown>(NEW_URL_EVENT, (event) => {
    const urls = event.payload;
    if (Array.isArray(urls) && urls.every((url) => typeof url === 'string')) handler(urls);
  });
}
