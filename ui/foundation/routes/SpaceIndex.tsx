import { Navigate } from 'react-router';
import { LastPlace } from '../shared/LastPlace';
import { Spinner } from '../shared/Spinner';
import { useSpace } from '../space/useSpace';
import { pickChannel } from './pickChannel';
import { ErrorBanner } from '../shared/ErrorBanner';

/** A space's index: opens its channel of choice, or explains that it has none. */
export function SpaceIndex() {
  const { spaceId, channels, loading, error, refresh } = useSpace();
  if (loading) {
    return (
      <div className="flex flex-1 items-center justify-center text-neutral-500">
        <Spinner size={24} label="Loading channels" />
      </div>
    );
  }
  const channelId = pickChannel(channels, LastPlace.channel(spaceId));
  if (channelId) return <Navigate to={`/s/${spaceId}/c/${channelId}`} replace />;
  return (
    <div className="flex flex-1 flex-col">
      {error && (
        <ErrorBanner message={error} onRetry={() => void refresh()} className="mx-4 mt-3" />
      )}
      <div className="m-auto text-center">
        <p className="font-bold">No channels yet</p>
        <p className="mt-1 text-sm text-neutral-600">Start one from the + menu in the sidebar.</p>
      </div>
    </div>
  );
}
