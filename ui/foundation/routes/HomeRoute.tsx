import { Navigate, useLocation } from 'react-router';
import { useShownUserId } from '../session/useSession';
import { sharedSnapshotCache } from '../space/SnapshotCache';
import { wantsChoice } from '../spaces/spaceToOpen';
import { lazyScreen } from './lazyScreen';
import { startAddress } from './startAddress';

const SpacesScreen = lazyScreen(() =>
  import('../spaces/SpacesScreen').then((module) => module.SpacesScreen),
);

/** Loads the spaces screen early: a start without a cached place paints it first. */
export function preloadSpacesScreen(): Promise<unknown> {
  return SpacesScreen.preload();
}

/**
 * The page root. With a cached spaces list it opens the space to open (and its channel) at once,
 * before any network answer; otherwise the spaces screen decides once the list arrives.
 */
export function HomeRoute() {
  const userId = useShownUserId();
  const choose = wantsChoice(useLocation().search);
  const to = userId && !choose ? startAddress(userId, sharedSnapshotCache()) : null;
  if (to !== null) return <Navigate to={to} replace />;
  return <SpacesScreen />;
}
