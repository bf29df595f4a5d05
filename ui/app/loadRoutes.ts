import type { RouteObject } from 'react-router';

/**
 * Loads the route table together with the space frame and the channel screen, which a start with
 * a stored session shows first: all three load side by side while the session is read, and the
 * routes arrive with the frame ready to paint; the channel fills it when its scripts arrive.
 */
export function loadRoutes(): Promise<RouteObject[]> {
  void import('../foundation/routes/SpaceRoute');
  void import('../messages/channel/ChannelScreen');
  return import('./routeTable').then(async (module) => {
    // A screen that failed to load is loaded again when its route renders.
    await module.preloadStartScreens().catch(() => undefined);
    return module.routeTable;
  });
}
