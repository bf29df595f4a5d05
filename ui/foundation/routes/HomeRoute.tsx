import { lazy } from 'react';
import { Navigate, useLocation } from 'react-router';
import { useSession } from '../session/useSession';
import { LastPlace } from '../shared/LastPlace';
import { isSpaceList, sharedSnapshotCache, snapshotKeys } from '../space/SnapshotCache';
import { spaceToOpen, wantsChoice } from '../spaces/spaceToOpen';

const SpacesScreen = lazy(() =>
  import('../spaces/SpacesScreen').then((module) => ({ default: module.SpacesScreen })),
);

/**
 * The page root. With a cached spaces list it opens the space to open at once, before any
 * network answer, so a start goes straight into the last space; otherwise the spaces screen
 * decides once the list arrives.
 */
export function HomeRoute() {
  const userId = useSession().session?.user.id ?? null;
  const choose = wantsChoice(useLocation().search);
  const cached =
    userId && !choose
      ? sharedSnapshotCache().readNow(snapshotKeys.spaces(userId), isSpaceList)
      : undefined;
  const id = cached ? spaceToOpen(cached, LastPlace.space()) : null;
  if (id !== null) return <Navigate to={`/s/${id}`} replace />;
  return <SpacesScreen />;
}
