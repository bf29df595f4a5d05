import { lazy } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import { spaceRoutes } from '../../spaces/spaceRoutes';
import { HomeRoute } from './HomeRoute';
import { PendingPage } from './PendingPage';
import { SpaceIndex } from './SpaceIndex';

// Every screen loads with its route, so the first screen carries only what it shows.
const SpaceRoute = lazy(() =>
  import('./SpaceRoute').then((module) => ({ default: module.SpaceRoute })),
);
const ChannelRoute = lazy(() =>
  import('./ChannelRoute').then((module) => ({ default: module.ChannelRoute })),
);
const YouPage = lazy(() =>
  import('../account/YouPage').then((module) => ({ default: module.YouPage })),
);

const pages: [path: string, title: string][] = [
  ['search', 'Search'],
  ['thread/:messageId', 'Thread'],
  ['notifications', 'Notifications'],
];

/** Every route of a signed-in session. */
export const routeTable: RouteObject[] = [
  { path: '/', element: <HomeRoute /> },
  {
    path: '/s/:spaceId',
    element: <SpaceRoute />,
    children: [
      { index: true, element: <SpaceIndex /> },
      { path: 'c/:channelId', element: <ChannelRoute /> },
      { path: 'you', element: <YouPage /> },
      ...spaceRoutes,
      ...pages.map(([path, title]) => ({ path, element: <PendingPage title={title} /> })),
    ],
  },
  { path: '*', element: <Navigate to="/" replace /> },
];
