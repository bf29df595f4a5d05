/** What the desktop shell injects into the page as `window.__HEARTHKIT__`. */
export interface HearthkitGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(
    event: string,
    handler: (message: { event: string; payload: unknown }) => void,
  ): Promise<() => void>;
}

declare global {
  interface Window {
    __HEARTHKIT__?: HearthkitGlobal;
  }
}

/** The event that carries newly opened deep links. */
export const deepLinkEvent = 'deep-link://new-url';

/** The shell's marker, or null when the page runs in a plain browser. */
export function hearthkit(): HearthkitGlobal | null {
  return typeof window !== 'undefined' && window.__HEARTHKIT__ ? window.__HEARTHKIT__ : null;
}

/** Whether the page runs inside the desktop shell. */
export function isDesktop(): boolean {
  return hearthkit() !== null;
}

/** Runs a host command; fails outside the desktop shell. */
export function invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const shell = hearthkit();
  if (!shell) return Promise.reject(new Error('The desktop shell is not available.'));
  return shell.invoke(command, args);
}

/** Listens to a host event's payloads and resolves to the operation that stops listening. */
export async function listen(
  event: string,
  handler: (payload: unknown) => void,
): Promise<() => void> {
  const shell = hearthkit();
  if (!shell) throw new Error('The desktop shell is not available.');
  return shell.listen(event, (message) => handler(message.payload));
}

/** Reads a deep-link payload: a list of URL texts, possibly still encoded as JSON. */
export function deepLinkUrls(payload: unknown): string[] {
  let value = payload;
  if (typeof value === 'string') {
    try {
      value = JSON.parse(value);
    } catch {
      return [];
    }
  }
  return Array.isArray(value) ? value.filter((url): url is string => typeof url === 'string') : [];
}

/** Calls `handler` with the URLs of every deep link opened from now on. */
export function onDeepLink(handler: (urls: string[]) => void): Promise<() => void> {
  return listen(deepLinkEvent, (payload) => handler(deepLinkUrls(payload)));
}

/** The deep links the app was started with, if any. */
export async function currentDeepLinks(): Promise<string[]> {
  return deepLinkUrls(await invoke('plugin:deep-link|get_current'));
}

/** Opens `url` in the system's browser. */
export async function openUrl(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

/** The event the shell raises when its loopback listener receives the sign-in callback. */
export const oauthCallbackEvent = 'hearthkit://oauth-callback';

/** Calls `handler` with the callback URL of every loopback sign-in from now on. */
export function onOAuthCallback(handler: (url: string) => void): Promise<() => void> {
  return listen(oauthCallbackEvent, (payload) => {
    if (typeof payload === 'string') handler(payload);
  });
}
