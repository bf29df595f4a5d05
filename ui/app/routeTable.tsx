import { lazy } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import { HomeRoute } from '../foundation/routes/HomeRoute';
import { SpaceIndex } from '../foundation/routes/SpaceIndex';
import { spaceRoutes } from '../spaces/spaceRoutes';

// The one place where the UI's parts meet: the foundation's frame and pages, and the screens of
// conversations, each loaded with its route so that the first screen stays small.

const SpaceRoute = lazy(() =>
  import('../foundation/routes/SpaceRoute').then((module) => ({ default: module.SpaceRoute })),
);
const YouPage = lazy(() =>
  import('../foundation/account/YouPage').then((module) => ({ default: module.YouPage })),
);

/** Every route of a signed-in session. */
export const routeTable: RouteObject[] = [
  { path: '/', element: <HomeRoute /> },
  {
    path: '/s/:spaceId',
    element: <SpaceRoute />,
    children: [
      { index: true, element: <SpaceIndex /> },
      {
        path: 'c/:channelId',
        lazy: async () => ({
          Component: (await import('../messages/channel/ChannelScreen')).ChannelScreen,
        }),
      },
      {
        path: 'thread/:messageId',
        lazy: async () => ({
          Component: (await import('../messages/threads/ThreadRoute')).ThreadRoute,
        }),
      },
      { path: 'you', element: <YouPage /> },
      ...spaceRoutes,
    ],
  },
  { path: '*', element: <Navigate to="/" replace /> },
];
