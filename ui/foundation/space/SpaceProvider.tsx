import { useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { ChatApi } from '../chat/ChatApi';
import { ChatError } from '../chat/ChatError';
import { errorMessage } from '../chat/errorMessage';
import { realtimeFeed } from '../realtime/pageFeed';
import type { RealtimeFeed } from '../realtime/RealtimeFeed';
import { useRealtimeTopic } from '../realtime/useRealtimeTopic';
import { chatApi } from '../session/backend';
import { shownUserId, useSession } from '../session/useSession';
import { loadSpace } from './loadSpace';
import {
  isSpaceList,
  isSpaceSnapshot,
  sharedSnapshotCache,
  snapshotKeys,
  type SnapshotCache,
} from './SnapshotCache';
import { SpaceContext, type CountUpdate, type SpaceContextValue } from './SpaceContext';
import {
  applyActivity,
  applyNotification,
  applyRemoval,
  applySnapshot,
  initialSpaceState,
  patchChannel,
  readActivity,
  readNotification,
  readUnreadCount,
  readRemoval,
  type SpaceState,
} from './spaceState';
import type { Channel } from './types';

/** How long the debounced reload waits after the last request for it. */
export const reloadDelayMs = 400;

/**
 * Holds one space for the screens inside it: painted from the snapshot cache first, loaded from
 * the chat service, kept fresh by the realtime feed and written back to the cache.
 */
export function SpaceProvider(props: {
  spaceId: string;
  api?: ChatApi;
  cache?: SnapshotCache;
  feed?: RealtimeFeed;
  children: ReactNode;
}) {
  const { spaceId, api = chatApi, cache = sharedSnapshotCache(), feed = realtimeFeed } = props;
  const sessionState = useSession();
  const userId = shownUserId(sessionState);
  // The cached frame paints before the session is read; the service is asked once it is.
  const confirmed = userId !== null && sessionState.session?.user.id === userId;

  const [state, setState] = useState<SpaceState>(() =>
    initialSpaceState(
      {
        snapshot: userId
          ? cache.readNow(snapshotKeys.space(userId, spaceId), isSpaceSnapshot)
          : undefined,
        spaces: userId ? cache.readNow(snapshotKeys.spaces(userId), isSpaceList) : undefined,
      },
      spaceId,
    ),
  );
  const latest = useRef(state);
  useEffect(() => {
    latest.current = state;
  });
  const reading = useRef<string | null>(null);
  const freshApplied = useRef(false);
  // Answers of an older load never overwrite a newer one.
  const generation = useRef(0);

  const refresh = useCallback(async () => {
    const mine = ++generation.current;
    try {
      const loaded = await loadSpace(api, spaceId);
      if (mine !== generation.current) return;
      freshApplied.current = true;
      if (loaded === 'gone') {
        setState((prev) => ({ ...prev, gone: true, loading: false }));
        return;
      }
      setState((prev) => ({ ...applySnapshot(prev, loaded, spaceId), error: null }));
      if (userId) {
        cache.write(snapshotKeys.spaces(userId), loaded.spaces);
        if (loaded.spaces.some((entry) => entry.id === spaceId))
          cache.write(snapshotKeys.space(userId, spaceId), loaded);
      }
    } catch (thrown) {
      if (mine !== generation.current) return;
      const gone = thrown instanceof ChatError && thrown.status === 404;
      setState((prev) => ({
        ...prev,
        loading: false,
        ...(gone ? { gone: true } : { error: errorMessage(thrown) }),
      }));
    }
  }, [api, cache, spaceId, userId]);

  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const reloadSoon = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      void refresh();
    }, reloadDelayMs);
  }, [refresh]);

  useEffect(() => {
    let live = true;
    // Without a snapshot in memory, local storage may still hold one: paint it unless fresh data won.
    if (userId && latest.current.loading) {
      void cache
        .readLater(snapshotKeys.space(userId, spaceId), isSpaceSnapshot)
        .then((snapshot) => {
          if (!live || !snapshot || freshApplied.current) return;
          setState((prev) => applySnapshot(prev, snapshot, spaceId));
        });
    }
    // Warm the other spaces so switching to them paints at once.
    if (userId) {
      for (const other of latest.current.mySpaces) {
        if (other.id !== spaceId)
          void cache.readLater(snapshotKeys.space(userId, other.id), isSpaceSnapshot);
      }
    }
    if (!confirmed) {
      return () => {
        live = false;
      };
    }
    void refresh();
    const onVisibility = () => {
      if (document.visibilityState !== 'visible') return;
      feed.resumeStopped();
      void refresh();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      live = false;
      document.removeEventListener('visibilitychange', onVisibility);
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = null;
    };
  }, [cache, confirmed, feed, refresh, spaceId, userId]);

  const activity = useCallback(
    (payload: unknown) => {
      const event = readActivity(payload);
      if (!event) return;
      const reader = { userId, readingChannelId: reading.current };
      if (applyActivity(latest.current, event, reader).reload) reloadSoon();
      setState((prev) => applyActivity(prev, event, reader).state);
    },
    [reloadSoon, userId],
  );

  useRealtimeTopic(
    confirmed && state.role && !state.gone ? `space:${spaceId}` : null,
    {
      onReady: reloadSoon,
      onEvent: (event, payload) => {
        if (event === 'activity') activity(payload);
        else if (event === 'structure') reloadSoon();
      },
    },
    feed,
  );

  useRealtimeTopic(
    confirmed && !state.gone ? `user:${userId}` : null,
    {
      onReady: reloadSoon,
      onEvent: (event, payload) => {
        if (event === 'activity') activity(payload);
        else if (event === 'structure') {
          feed.restartAll();
          reloadSoon();
        } else if (event === 'notification') {
          const notification = readNotification(payload);
          if (notification)
            setState((prev) => applyNotification(prev, notification, reading.current));
        } else if (event === 'notification.read') {
          // Another window of the person read notifications: take the service's count.
          const count = readUnreadCount(payload);
          if (count !== null) setState((prev) => ({ ...prev, unreadNotifications: count }));
        } else if (event === 'membership.removed') {
          const removal = readRemoval(payload);
          if (!removal || applyRemoval(latest.current, removal, spaceId) === null) return;
          setState((prev) => applyRemoval(prev, removal, spaceId) ?? prev);
          feed.restartAll();
          reloadSoon();
        }
      },
    },
    feed,
  );

  const setUnreadNotifications = useCallback((next: CountUpdate) => {
    setState((prev) => ({
      ...prev,
      unreadNotifications:
        typeof next === 'function' ? next(prev.unreadNotifications) : Math.max(0, next),
    }));
  }, []);
  const setReadingChannel = useCallback((channelId: string | null) => {
    reading.current = channelId;
  }, []);
  const patch = useCallback((channelId: string, fields: Partial<Channel>) => {
    setState((prev) => patchChannel(prev, channelId, fields));
  }, []);
  const markChannelRead = useCallback(
    (channelId: string) => patch(channelId, { unread_count: 0, mention_count: 0 }),
    [patch],
  );

  const value = useMemo<SpaceContextValue>(
    () => ({
      spaceId,
      space: state.space,
      mySpaces: state.mySpaces,
      role: state.role,
      hubs: state.hubs,
      channels: state.channels,
      members: state.members,
      loading: state.loading,
      error: state.error,
      gone: state.gone,
      unreadNotifications: state.unreadNotifications,
      setUnreadNotifications,
      refresh,
      setReadingChannel,
      markChannelRead,
      patchChannel: patch,
    }),
    [spaceId, state, setUnreadNotifications, refresh, setReadingChannel, markChannelRead, patch],
  );

  return <SpaceContext.Provider value={value}>{props.children}</SpaceContext.Provider>;
}
