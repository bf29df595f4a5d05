import { Suspense, useEffect, useState } from 'react';
import type { RouteObject } from 'react-router';
import { markStartup } from '../boot/startupMarks';
import { useSession, shownUserId } from '../session/useSession';
import { lazyScreen } from './lazyScreen';

// Signed out needs only the sign-in screen; signed in needs the router and the route table.
const SignInScreen = lazyScreen(() =>
  import('../signin/SignInScreen').then((module) => module.SignInScreen),
);
const SignedInRouter = lazyScreen(() =>
  import('./SignedInRouter').then((module) => module.SignedInRouter),
);

/**
 * The routes of the person shown (the session's, or the last user's cached frame while the
 * session is read), which `routes` loads; the sign-in screen without a session; else nothing
 * while the session loads. The loading starts at once: most starts have a session.
 */
export function RouteGate({ routes }: { routes: () => Promise<RouteObject[]> }) {
  const state = useSession();
  const userId = shownUserId(state);
  const [table, setTable] = useState<RouteObject[] | null>(null);
  // The router renders once both have arrived, so nothing suspends on the way in. Their loading
  // starts with the first render: an effect would start it only after the page's first, blank
  // paint.
  const [loading] = useState(() => Promise.all([SignedInRouter.preload(), routes()]));
  useEffect(() => {
    let live = true;
    void loading.then(([, loaded]) => {
      markStartup('routes');
      if (live) setTable(loaded);
    });
    return () => {
      live = false;
    };
  }, [loading]);
  if (userId === null) {
    if (state.loading) return null;
    return (
      <Suspense fallback={null}>
        <SignInScreen />
      </Suspense>
    );
  }
  // Another person's session replaces the painted frame whole, router and all.
  return (
    <Suspense fallback={null}>{table && <SignedInRouter key={userId} routes={table} />}</Suspense>
  );
}
