import { Suspense } from 'react';
import { HashRouter, useRoutes, type RouteObject } from 'react-router';
import { routeTable } from './routeTable';

function Routes({ routes }: { routes: RouteObject[] }) {
  return useRoutes(routes);
}

/** The hash router of one signed-in stretch; the hash keeps the address across sign-out and back. */
export function SignedInRouter({ routes = routeTable }: { routes?: RouteObject[] }) {
  // The component router, not the data router: no screen uses loaders or actions, and it is
  // about half the size.
  return (
    <HashRouter>
      <Suspense fallback={null}>
        <Routes routes={routes} />
      </Suspense>
    </HashRouter>
  );
}
