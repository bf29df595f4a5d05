import { lazy, Suspense } from 'react';
import type { RouteObject } from 'react-router';
import { useSession } from '../session/useSession';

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
  if (loading) return null;
  return (
    <Suspense fallback={null}>
      {session ? <SignedInRouter routes={routes} /> : <SignInScreen />}
    </Suspense>
  );
}
