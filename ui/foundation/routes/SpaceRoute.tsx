import { useEffect } from 'react';
import { Navigate, useParams } from 'react-router';
import { LastPlace } from '../shared/LastPlace';
import { SpaceShell } from '../shell/SpaceShell';
import { SpaceProvider } from '../space/SpaceProvider';

/** The route of one space: remembers it and builds a fresh space context for it. */
export function SpaceRoute() {
  const { spaceId } = useParams();
  useEffect(() => {
    if (spaceId) LastPlace.rememberSpace(spaceId);
  }, [spaceId]);
  if (!spaceId) return <Navigate to="/" replace />;
  return (
    <SpaceProvider key={spaceId} spaceId={spaceId}>
      <SpaceShell />
    </SpaceProvider>
  );
}
