import { Suspense, useMemo, useState } from 'react';
import { HashRouter, useRoutes, type RouteObject } from 'react-router';
import { useShownUserId } from '../session/useSession';
import { sharedSnapshotCache } from '../space/SnapshotCache';
import { isRootHash, startAddress } from './startAddress';
import { lazyElements } from './lazyElements';

function Routes({ routes }: { routes: RouteObject[] }) {
  return useRoutes(routes);
}

/**
 * A start on the page root opens the cached last place directly: the address is replaced before
 * the router first reads it, so no redirect renders a blank frame on the way.
 */
function useStartAddress(userId: string | null) {
  useState(() => {
    if (!userId || !isRootHash(window.location.hash)) return null;
    const to = startAddress(userId, sharedSnapshotCache());
    if (to) window.history.replaceState(window.history.state, '', `#${to}`);
    return null;
  });
}

/** The hash router of one signed-in stretch; the hash keeps the address across sign-out and back. */
export function SignedInRouter({ routes }: { routes: RouteObject[] }) {
  useStartAddress(useShownUserId());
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
