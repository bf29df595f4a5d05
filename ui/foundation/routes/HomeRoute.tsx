import { lazy } from 'react';
import { Navigate, useLocation } from 'react-router';
import { useShownUserId } from '../session/useSession';
import { sharedSnapshotCache } from '../space/SnapshotCache';
import { wantsChoice } from '../spaces/spaceToOpen';
import { startAddress } from './startAddress';

const SpacesScreen = lazy(() =>
  import('../spaces/SpacesScreen').then((module) => ({ default: module.SpacesScreen })),
);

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
