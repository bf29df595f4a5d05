import { useEffect, useLayoutEffect, useRef, useSyncExternalStore } from 'react';
import type { ConnectionMonitor } from './ConnectionMonitor';
import type { ConnectionStatus } from './connectionStatus';
import { pageConnection } from './pageConnection';

/** The page's connection status, kept current. */
export function useConnectionStatus(monitor: ConnectionMonitor = pageConnection): ConnectionStatus {
  return useSyncExternalStore(
    (listener) => monitor.subscribe(listener),
    () => monitor.current(),
  );
}

/** Runs the latest `callback` each time the link to the backend returns after being lost. */
export function useOnReconnect(
  callback: () => void,
  monitor: ConnectionMonitor = pageConnection,
): void {
  const latest = useRef(callback);
  // Updated as the render commits, so a reconnect reported right after a render sees its state.
  useLayoutEffect(() => {
    latest.current = callback;
  });
  useEffect(() => monitor.onRestored(() => latest.current()), [monitor]);
}
