import { Navigate, type RouteObject } from 'react-router';
import { paintedAfter } from '../foundation/boot/afterPaint';
import { whenStartupReached } from '../foundation/boot/startupMarks';
import { HomeRoute, preloadSpacesScreen } from '../foundation/routes/HomeRoute';
import { lazyScreen } from '../foundation/routes/lazyScreen';
import { SpaceIndex } from '../foundation/routes/SpaceIndex';
import { spaceRoutes } from '../spaces/spaceRoutes';

// The one place where the UI's parts meet: the foundation's frame and pages, and the screens of
// conversations, each loaded with its route so that the first screen stays small.

const SpaceRoute = lazyScreen(() =>
  import('../foundation/routes/SpaceRoute').then((module) => module.SpaceRoute),
);
const ChannelScreen = lazyScreen(() =>
  import('../messages/channel/ChannelScreen').then((module) => module.ChannelScreen),
);
const YouPage = lazyScreen(() =>
  import('../foundation/account/YouPage').then((module) => module.YouPage),
);

/**
 * How long the next screen's scripts wait for the first screen's paint at most (a space may have
 * no sidebar; a start may show sign-in).
 */
const frameWaitMs = 1500;

/**
 * Loads the screens a start shows first. A start in a space loads the space frame, which the
 * routes wait for so that they render it at once, and then the last channel, which fills the
 * frame when it arrives: the channel's scripts (twice the frame's) start loading once the
 * frame's sidebar has painted, as parsed and run beside the frame they held its paint back. A
 * start on the spaces screen (no cached place) loads that screen instead, and the frame once it
 * has painted: the screen opens the user's space as soon as the list arrives.
 */
export async function preloadStartScreens(inSpace: boolean): Promise<void> {
  if (!inSpace) {
    await preloadSpacesScreen();
    // Loaded, not announced: a space opened before it arrives keeps the spaces screen until then.
    void paintedAfter(whenStartupReached('spaces'), frameWaitMs)
      .then(() => import('../foundation/routes/SpaceRoute'))
      .catch(() => undefined);
    return;
  }
  await SpaceRoute.preload();
  const framePainted = paintedAfter(whenStartupReached('sidebar'), frameWaitMs);
  void ChannelScreen.preloadAfter(framePainted).catch(() => undefined);
}

/** Every route of a signed-in session. */
export const routeTable: RouteObject[] = [
  { path: '/', element: <HomeRoute /> },
  {
    path: '/s/:spaceId',
    element: <SpaceRoute />,
    children: [
      { index: true, element: <SpaceIndex /> },
      { path: 'c/:channelId', element: <ChannelScreen /> },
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
