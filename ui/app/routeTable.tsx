import { lazy } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import { HomeRoute } from '../foundation/routes/HomeRoute';
import { PendingPage } from '../foundation/routes/PendingPage';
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

const pages: [path: string, title: string][] = [['thread/:messageId', 'Thread']];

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
      { path: 'you', element: <YouPage /> },
      ...spaceRoutes,
      ...pages.map(([path, title]) => ({ path, element: <PendingPage title={title} /> })),
    ],
  },
  { path: '*', element: <Navigate to="/" replace /> },
];
