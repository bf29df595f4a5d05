import type { RouteObject } from 'react-router';

/**
 * Loads the route table together with the space frame, which a start with a stored session shows
 * first: both load side by side from the page's first render, and the routes arrive with the
 * frame ready to paint; the last channel loads after it and fills it (`preloadStartScreens`).
 */
export function loadRoutes(): Promise<RouteObject[]> {
  void import('../foundation/routes/SpaceRoute');
  return import('./routeTable').then(async (module) => {
    // A screen that failed to load is loaded again when its route renders.
    await module.preloadStartScreens().catch(() => undefined);
    return module.routeTable;
  });
}
