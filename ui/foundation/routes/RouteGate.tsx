import { lazy, Suspense, useEffect } from 'react';
import type { RouteObject } from 'react-router';
import { useSession } from '../session/useSession';
import { preloadSignedIn } from './preloadSignedIn';

// Signed out needs only the sign-in screen; signed in needs the router and the route table.
const SignInScreen = lazy(() =>
  import('../signin/SignInScreen').then((module) => ({ default: module.SignInScreen })),
);
const SignedInRouter = lazy(() =>
  import('./SignedInRouter').then((module) => ({ default: module.SignedInRouter })),
);

/** Nothing while the session loads, the sign-in screen without one, else the routes. */
export function RouteGate({ routes }: { routes?: RouteObject[] }) {
  const { session, loading } = useSession();
  useEffect(() => {
    // The keychain read leaves the page idle; most starts have a session, so use the wait.
    if (loading) preloadSignedIn();
  }, [loading]);
  if (loading) return null;
  return (
    <Suspense fallback={null}>
      {session ? <SignedInRouter routes={routes} /> : <SignInScreen />}
    </Suspense>
  );
}
