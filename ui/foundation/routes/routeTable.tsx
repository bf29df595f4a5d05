import { Navigate, type RouteObject } from 'react-router';
import { YouPage } from '../account/YouPage';
import { ChannelRoute } from './ChannelRoute';
import { PendingPage } from './PendingPage';
import { SpaceIndex } from './SpaceIndex';
import { SpaceRoute } from './SpaceRoute';
import { SpacesScreen } from '../spaces/SpacesScreen';
import { spaceRoutes } from '../../spaces/spaceRoutes';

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
      { path: 'c/:channelId', element: <ChannelRoute /> },
      { path: 'you', element: <YouPage /> },
      ...spaceRoutes,
      ...pages.map(([path, title]) => ({ path, element: <PendingPage title={title} /> })),
    ],
  },
  { path: '*', element: <Navigate to="/" replace /> },
];
