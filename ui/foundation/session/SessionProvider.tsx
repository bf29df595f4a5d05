import { isDesktop } from '@hearthkit/core';
import type { Session, SupabaseClient } from '@supabase/supabase-js';
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { paintedAfter } from '../boot/afterPaint';
import { removeFrameCopy } from '../boot/frameCopy';
import { markCachedFrame, markStartup, whenStartupReached } from '../boot/startupMarks';
import { sharedSnapshotCache } from '../space/SnapshotCache';
import { cachedStartUser, LastUser, settleSession } from './lastUser';
import { SessionContext, type SessionState } from './SessionContext';

/** The part of the backend client's authentication this provider uses. */
export type SessionAuth = Pick<SupabaseClient['auth'], 'getSession' | 'onAuthStateChange'>;

/** How long the session read waits for the cached frame's paint at most. */
const framePaintWaitMs = 1000;

/**
 * The last user, when the cache holds a frame of theirs for this start to paint; no one outside
 * the desktop shell, where the session is kept in memory and a new page always starts signed out.
 */
function lastUserToPaint(): string | null {
  if (!isDesktop()) return null;
  return cachedStartUser(LastUser.get(), window.location.hash, sharedSnapshotCache());
}

/** Resolves once the cached frame, or the spaces screen, has painted (or has had its time to). */
function cachedFramePainted(): Promise<void> {
  const firstScreen = Promise.race([whenStartupReached('frame'), whenStartupReached('spaces')]);
  return paintedAfter(firstScreen, framePaintWaitMs);
}

/**
 * Restores the persisted session at start and publishes every later change to the screens.
 * A start whose cache holds the last user's frame publishes that user (`cachedUserId`) at once,
 * so the frame paints before the authentication client is loaded; the session is read after
 * that paint (the keychain read holds the shell's main thread) and confirms or replaces it.
 */
export function SessionProvider({
  loadAuth,
  startUser = lastUserToPaint,
  framePainted = cachedFramePainted,
  children,
}: {
  loadAuth: () => Promise<SessionAuth>;
  startUser?: () => string | null;
  framePainted?: () => Promise<void>;
  children: ReactNode;
}) {
  const [state, setState] = useState<SessionState>(() => ({
    session: null,
    loading: true,
    cachedUserId: startUser(),
  }));
  const painted = useRef(state.cachedUserId ?? null);

  // A layout effect: it runs before the page's first (blank) paint, which an effect would wait for.
  useLayoutEffect(() => {
    let live = true;
    let unsubscribe = () => {};
    const settle = (session: Session | null) => {
      const userId = session?.user.id ?? null;
      const next = settleSession(painted.current, LastUser.get(), userId);
      if (next.keepOnlySessionUser && userId) sharedSnapshotCache().keepOnly(userId);
      if (next.lastUser) LastUser.remember(next.lastUser);
      else LastUser.forget();
      if (next.leaveAddress) window.history.replaceState(window.history.state, '', '#/');
      painted.current = null;
      // Whatever the session shows replaces the painted copy, if the live frame has not yet.
      removeFrameCopy();
      setState({ session, loading: false, cachedUserId: null });
    };
    if (painted.current) markCachedFrame(painted.current);
    // No cached frame to paint: a copy painted before the scripts ran has nothing to stand for.
    else removeFrameCopy();
    const ready = painted.current ? framePainted() : Promise.resolve();
    ready
      .then(loadAuth)
      .then(async (auth) => {
        if (!live) return;
        const { data } = auth.onAuthStateChange((event, next) => {
          if (event === 'SIGNED_OUT') sharedSnapshotCache().clear();
          if (live) settle(next);
        });
        unsubscribe = () => data.subscription.unsubscribe();
        const restored = await auth.getSession();
        markStartup('session');
        if (live) settle(restored.data.session);
      })
      .catch(() => {
        // A restore that fails leaves the user signed out.
        if (live) settle(null);
      });
    return () => {
      live = false;
      unsubscribe();
    };
  }, [loadAuth, framePainted]);

  return <SessionContext.Provider value={state}>{children}</SessionContext.Provider>;
}
