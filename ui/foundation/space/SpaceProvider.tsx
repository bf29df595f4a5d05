import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { ChatApi } from '../chat/ChatApi';
import { errorMessage } from '../chat/errorMessage';
import { chatApi } from '../session/backend';
import { loadSpace, type LoadedSpace } from './loadSpace';
import { SpaceContext, type SpaceContextValue } from './SpaceContext';

/**
 * Loads one space for the screens inside it.
 * FIXME: the snapshot cache, realtime topics and debounced reloads come with the space context.
 */
export function SpaceProvider(props: { spaceId: string; api?: ChatApi; children: ReactNode }) {
  const { spaceId, api = chatApi } = props;
  const [data, setData] = useState<LoadedSpace | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [gone, setGone] = useState(false);
  // Answers of an older load never overwrite a newer one.
  const generation = useRef(0);

  const refresh = useCallback(async () => {
    const mine = ++generation.current;
    try {
      const loaded = await loadSpace(api, spaceId);
      if (mine !== generation.current) return;
      if (loaded === 'gone') setGone(true);
      else {
        setData(loaded);
        setError(null);
      }
    } catch (thrown) {
      if (mine === generation.current) setError(errorMessage(thrown));
    } finally {
      if (mine === generation.current) setLoading(false);
    }
  }, [api, spaceId]);

  useEffect(() => {
    // refresh sets state only after the network answers, never synchronously.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void refresh();
  }, [refresh]);

  const value = useMemo<SpaceContextValue>(() => {
    const entry = data?.spaces.find((candidate) => candidate.space.id === spaceId);
    return {
      spaceId,
      space: entry?.space ?? null,
      mySpaces: data?.spaces.map((candidate) => candidate.space) ?? [],
      role: entry?.role ?? null,
      hubs: data?.hubs ?? [],
      channels: data?.channels ?? [],
      members: data?.members ?? [],
      loading,
      error,
      gone: gone || (data !== null && !entry),
      unreadNotifications: data?.unreadNotifications ?? 0,
      refresh,
    };
  }, [spaceId, data, loading, error, gone, refresh]);

  return <SpaceContext.Provider value={value}>{props.children}</SpaceContext.Provider>;
}
