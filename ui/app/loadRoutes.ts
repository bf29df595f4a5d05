import type { RouteObject } from 'react-router';

/**
 * Loads the route table. It also starts loading the space frame and the channel screen, which a
 * start with a stored session shows first, so they arrive while the session is still being read.
 */
export function loadRoutes(): Promise<RouteObject[]> {
  void import('../foundation/routes/SpaceRoute');
  void import('../messages/channel/ChannelScreen');
  return import('./routeTable').then((module) => module.routeTable);
}
