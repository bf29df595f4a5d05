import { Suspense, useMemo } from 'react';
import { HashRouter, useRoutes, type RouteObject } from 'react-router';
import { lazyElements } from './lazyElements';

function Routes({ routes }: { routes: RouteObject[] }) {
  return useRoutes(routes);
}

/** The hash router of one signed-in stretch; the hash keeps the address across sign-out and back. */
export function SignedInRouter({ routes }: { routes: RouteObject[] }) {
  // The component router, not the data router: no screen uses loaders or actions, and it is
  // about half the size. Route-level `lazy` loaders become lazily loaded elements.
  const table = useMemo(() => lazyElements(routes), [routes]);
  return (
    <HashRouter>
      <Suspense fallback={null}>
        <Routes routes={table} />
      </Suspense>
    </HashRouter>
  );
}
