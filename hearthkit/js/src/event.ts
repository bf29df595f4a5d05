// Events from the host (and from other pages) to this page.
import { NOT_IN_SHELL, invokeService, shell, type ShellEvent, type UnlistenFn } from './core';

export type { ShellEvent, UnlistenFn } from './core';

/** Calls `handler` for every `event` until the returned function is called. */
export function listen<T>(
  event: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<UnlistenFn> {
  const global = shell();
  if (!global) return Promise.reject(new Error(NOT_IN_SHELL));
  return global.listen(event, handler as (event: ShellEvent<unknown>) => void);
}

/** Calls `handler` for the next `event` only. */
export async function once<T>(
  event: string,
  handler: (event: ShellEvent<T>) => void,
): Promise<UnlistenFn> {
  let done = false;
  const unlisten = await listen<T>(event, (received) => {
    if (done) return;
    done = true;
    unlisten();
    handler(received);
  });
  return () => {
    done = true;
    unlisten();
  };
}

/** Sends an event with a JSON payload to every page and to the host's listeners. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invokeService<void>('event', 'emit', { event, payload: payload ?? null });
}
