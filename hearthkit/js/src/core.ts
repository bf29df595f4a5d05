// The page's way into the desktop shell: invoke host commands and shell service operations.

/** An event as the shell delivers it to a page listener. */
export interface ShellEvent<T> {
  event: string;
  payload: T;
}

/** Stops a listener; calling it again does nothing. */
export type UnlistenFn = () => void;

/** The global marker the shell injects into every page it shows. */
export interface HearthkitGlobal {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: ShellEvent<unknown>) => void): Promise<UnlistenFn>;
}

declare global {
  interface Window {
    __HEARTHKIT__?: HearthkitGlobal;
  }
}

/** The error text used when the page runs outside the desktop shell. */
export const NOT_IN_SHELL = 'not running inside the desktop shell';

/** The shell's global marker, or undefined in a plain browser. */
export function shell(): HearthkitGlobal | undefined {
  return typeof window === 'undefined' ? undefined : window.__HEARTHKIT__;
}

/** True when the page runs inside the desktop shell. */
export function isDesktop(): boolean {
  return shell() !== undefined;
}

/** Invokes a command; resolves with its JSON value or rejects with its error text. */
export function invoke<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  const global = shell();
  if (!global) return Promise.reject(new Error(NOT_IN_SHELL));
  return global.invoke(command, args).then(
    (value) => value as T,
    (error: unknown) => {
      throw new Error(typeof error === 'string' ? error : String(error));
    },
  );
}

/** Invokes one operation of a shell service ("plugin:<service>|<operation>"). */
export function invokeService<T = unknown>(
  service: string,
  operation: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return invoke<T>(`plugin:${service}|${operation}`, args);
}
