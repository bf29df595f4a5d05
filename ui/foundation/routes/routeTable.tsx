import { Navigate, type RouteObject } from 'react-router';
import { YouPage } from '../account/YouPage';
import { ChannelRoute } from './ChannelRoute';
import { PendingPage } from './PendingPage';
import { SpaceIndex } from './SpaceIndex';
import { SpaceRoute } from './SpaceRoute';
import { SpacesScreen } from '../spaces/SpacesScreen';

const pages: [path: string, title: string][] = [
  ['thread/:messageId', 'Thread'],
  ['new-channel', 'New channel'],
  ['new-conversation', 'New message'],
  ['settings', 'Space settings'],
  ['hubs', 'Hubs'],
  ['hubs/new', 'New hub'],
  ['hubs/:hubId', 'Hub settings'],
  ['people', 'People'],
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
      {
        path: 'notifications',
        lazy: async () => ({
          Component: (await import('../../spaces/inbox/InboxScreen')).InboxScreen,
        }),
      },
      {
        path: 'search',
        lazy: async () => ({
          Component: (await import('../../spaces/search/SearchScreen')).SearchScreen,
        }),
      },
      ...pages.map(([path, title]) => ({ path, element: <PendingPage title={title} /> })),
    ],
  },
  { path: '*', element: <Navigate to="/" replace /> },
];
