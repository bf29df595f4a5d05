import { useEffect } from 'react';
import type { RouteObject } from 'react-router';
import { RouteGate } from '../routes/RouteGate';
import { RootAuthProvider } from '../session/RootAuthProvider';
import { SessionProvider } from '../session/SessionProvider';
import { loadAuth } from '../session/backend';

// Once per page load, even when the root mounts twice in development.
let updateCheckStarted = false;

function cancelDefault(event: DragEvent) {
  event.preventDefault();
}

/** The application root: ignores stray file drops and hands the session to the route gate. */
export function App({ routes }: { routes: () => Promise<RouteObject[]> }) {
  useEffect(() => {
    if (!updateCheckStarted) {
      updateCheckStarted = true;
      // Its shell services load beside the first screen, not before it.
      void import('../desktop/runUpdateCheck').then((module) => module.runUpdateCheck());
    }
    // A file dropped outside a drop target must not make the web view open it.
    window.addEventListener('dragover', cancelDefault);
    window.addEventListener('drop', cancelDefault);
    return () => {
      window.removeEventListener('dragover', cancelDefault);
      window.removeEventListener('drop', cancelDefault);
    };
  }, []);
  return (
    <SessionProvider loadAuth={loadAuth}>
      <RootAuthProvider>
        <RouteGate routes={routes} />
      </RootAuthProvider>
    </SessionProvider>
  );
}
