import type { RouteObject } from 'react-router';
import { LastUser } from '../foundation/session/lastUser';
import { startsInSpace } from '../foundation/routes/startAddress';
import { sharedSnapshotCache } from '../foundation/space/SnapshotCache';

/**
 * Loads the route table together with the first screen of this start, from the page's first
 * render: the space frame, which most starts (a stored session with a cached place) show first,
 * so the routes arrive with the frame ready to paint; or, without a cached place, the spaces
 * screen, which then paints before the frame's scripts are loaded (`preloadStartScreens`).
 */
export function loadRoutes(): Promise<RouteObject[]> {
  const inSpace = startsInSpace(window.location.hash, LastUser.get(), sharedSnapshotCache());
  if (inSpace) void import('../foundation/routes/SpaceRoute');
  return import('./routeTable').then(async (module) => {
    // A screen that failed to load is loaded again when its route renders.
    await module.preloadStartScreens(inSpace).catch(() => undefined);
    return module.routeTable;
  });
}
