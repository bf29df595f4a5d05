import { Navigate, type RouteObject } from 'react-router';
import { YouPage } from '../foundation/account/YouPage';
import { PendingPage } from '../foundation/routes/PendingPage';
import { SpaceIndex } from '../foundation/routes/SpaceIndex';
import { SpaceRoute } from '../foundation/routes/SpaceRoute';
import { SpacesScreen } from '../foundation/spaces/SpacesScreen';
import { spaceRoutes } from '../spaces/spaceRoutes';

// The one place where the UI's parts meet: the foundation's frame and pages, and the screens of
// conversations, each loaded with its route so that the first screen stays small.

const pages: [path: string, title: string][] = [
  ['search', 'Search'],
  ['thread/:messageId', 'Thread'],
  ['notifications', 'Notifications'],
];

/** Every route of a signed-in session. */
export const routeTable: RouteObject[] = [
  { path: '/', element: <SpacesScreen /> },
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
