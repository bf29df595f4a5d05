import { useEffect, useRef } from 'react';
import type { FeedListener, RealtimeFeed } from './RealtimeFeed';
import { realtimeFeed } from './pageFeed';

/** Listens to `topic` while the component is shown, always calling its latest handlers. */
export function useRealtimeTopic(
  topic: string | null | undefined,
  handlers: FeedListener,
  feed: RealtimeFeed = realtimeFeed,
): void {
  const latest = useRef(handlers);
  useEffect(() => {
    latest.current = handlers;
  });
  useEffect(() => {
    if (!topic) return undefined;
    return feed.subscribe(topic, {
      onEvent: (event, payload) => latest.current.onEvent?.(event, payload),
      onReady: () => latest.current.onReady?.(),
    });
  }, [topic, feed]);
}
