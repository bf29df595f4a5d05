import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../chat/errorMessage';
import { sharedSnapshotCache, type Accept, type SnapshotCache } from '../space/SnapshotCache';

/** What a screen reads from `useFreshWhileCached`. */
export interface FreshWhileCached<T> {
  /** The last known data: the cached copy until the network answers; undefined when none yet. */
  data: T | undefined;
  /** The last load's failure text, or null; cleared by the next success. */
  error: string | null;
  /** True while a load runs and there is nothing to show yet. */
  loading: boolean;
  /** Loads again; resolves when the answer (or failure) has been applied. */
  reload: () => Promise<void>;
  /** Changes the data locally (an optimistic change or a merged event), without a call. */
  update: (change: (current: T | undefined) => T | undefined) => void;
}

interface Held<T> {
  key: string | null;
  data: T | undefined;
  error: string | null;
  running: boolean;
}

/**
 * Shows the last known data at once and replaces it when the network answers. `key` names what
 * is loaded (null loads nothing); a new key starts over from its own cached copy. With a
 * `cacheKey` the data is read from and written back to the snapshot cache, which sign-out clears.
 * Answers that arrive after a newer load started, or after the key changed, are dropped.
 */
export function useFreshWhileCached<T>(options: {
  key: string | null;
  load: () => Promise<T>;
  cacheKey?: string | null;
  accept?: Accept<T>;
  cache?: SnapshotCache;
}): FreshWhileCached<T> {
  const { key, cacheKey = null, accept } = options;
  const cache = options.cache ?? sharedSnapshotCache();
  const latest = useRef(options);
  useEffect(() => {
    latest.current = options;
  });

  const initial = useCallback(
    (forKey: string | null): Held<T> => ({
      key: forKey,
      data: forKey !== null && cacheKey && accept ? cache.readNow(cacheKey, accept) : undefined,
      error: null,
      running: forKey !== null,
    }),
    [cache, cacheKey, accept],
  );
  const [held, setHeld] = useState<Held<T>>(() => initial(key));
  // A new key shows its own cached copy at once, never the previous key's data.
  const current = held.key === key ? held : initial(key);

  const generation = useRef(0);
  // Applies one load's answer unless a newer load started or the key changed meanwhile.
  const fetchFresh = useCallback(async () => {
    if (key === null) return;
    const mine = ++generation.current;
    try {
      const data = await latest.current.load();
      if (mine !== generation.current) return;
      if (cacheKey) cache.write(cacheKey, data);
      setHeld({ key, data, error: null, running: false });
    } catch (thrown) {
      if (mine !== generation.current) return;
      const error = errorMessage(thrown);
      setHeld((state) => ({
        ...(state.key === key ? state : initial(key)),
        error,
        running: false,
      }));
    }
  }, [key, cacheKey, cache, initial]);

  const reload = useCallback(async () => {
    setHeld((state) => ({ ...(state.key === key ? state : initial(key)), running: true }));
    await fetchFresh();
  }, [key, fetchFresh, initial]);

  useEffect(() => {
    const answers = generation;
    void fetchFresh();
    return () => {
      // Leaving the key (or the screen) makes every answer still on its way stale.
      answers.current++;
    };
  }, [fetchFresh]);

  const update = useCallback(
    (change: (value: T | undefined) => T | undefined) =>
      setHeld((state) => {
        const base = state.key === key ? state : initial(key);
        return { ...base, data: change(base.data) };
      }),
    [key, initial],
  );

  return {
    data: current.data,
    error: current.error,
    loading: current.running && current.data === undefined && current.error === null,
    reload,
    update,
  };
}
