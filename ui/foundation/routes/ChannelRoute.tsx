import { lazy, Suspense } from 'react';
import { Spinner } from '../shared/Spinner';

// The channel screen loads with its route, so that the first screen stays small.
const ChannelScreen = lazy(async () => ({
  default: (await import('../../messages/channel/ChannelScreen')).ChannelScreen,
}));

/** The channel route: the channel screen, loaded on first use. */
export function ChannelRoute() {
  return (
    <Suspense
      fallback={
        <div className="flex flex-1 items-center justify-center">
          <Spinner size={24} label="Loading messages" />
        </div>
      }
    >
      <ChannelScreen />
    </Suspense>
  );
}
