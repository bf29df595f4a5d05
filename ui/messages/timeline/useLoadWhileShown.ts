import { useEffect } from 'react';

/**
 * Runs `load` now, again whenever it changes, and each time the window comes back into view: a
 * conversation read while hidden may have missed events the feed could not replay.
 */
export function useLoadWhileShown(load: () => Promise<unknown>) {
  useEffect(() => {
    void load();
  }, [load]);

  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState === 'visible') void load();
    };
    document.addEventListener('visibilitychange', onVisible);
    return () => document.removeEventListener('visibilitychange', onVisible);
  }, [load]);
}
