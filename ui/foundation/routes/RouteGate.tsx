import { Suspense, useEffect, useState } from 'react';
import type { RouteObject } from 'react-router';
import { markStartup } from '../boot/startupMarks';
import { useSession } from '../session/useSession';
import { lazyScreen } from './lazyScreen';

// Signed out needs only the sign-in screen; signed in needs the router and the route table.
const SignInScreen = lazyScreen(() =>
  import('../signin/SignInScreen').then((module) => module.SignInScreen),
);
const SignedInRouter = lazyScreen(() =>
  import('./SignedInRouter').then((module) => module.SignedInRouter),
);

/**
 * Nothing while the session loads, the sign-in screen without one, else the routes, which
 * `routes` loads. The loading starts at once: reading the session from the keychain leaves the
 * page idle, and most starts have a session.
 */
export function RouteGate({ routes }: { routes: () => Promise<RouteObject[]> }) {
  const { session, loading } = useSession();
  const [table, setTable] = useState<RouteObject[] | null>(null);
  useEffect(() => {
    let live = true;
    // The router renders once both have arrived, so nothing suspends on the way in.
    void Promise.all([SignedInRouter.preload(), routes()]).then(([, loaded]) => {
      markStartup('routes');
      if (live) setTable(loaded);
    });
    return () => {
      live = false;
    };
  }, [routes]);
  if (loading) return null;
  if (!session) {
    return (
      <Suspense fallback={null}>
        <SignInScreen />
      </Suspense>
    );
  }
  return <Suspense fallback={null}>{table && <SignedInRouter routes={table} />}</Suspense>;
}
