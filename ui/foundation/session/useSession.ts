import { useContext } from 'react';
import { SessionContext, type SessionState } from './SessionContext';

/** The session state; fails outside `SessionProvider`. */
export function useSession(): SessionState {
  const value = useContext(SessionContext);
  if (!value) throw new Error('useSession must be used inside SessionProvider');
  return value;
}

/**
 * Whose data the screens show: the session's person, or while the session is still being read,
 * the last signed-in person whose cached frame is painted; null when signed out.
 */
export function shownUserId(state: SessionState): string | null {
  if (state.session) return state.session.user.id;
  return state.loading ? (state.cachedUserId ?? null) : null;
}

/** `shownUserId` of the page's session state. */
export function useShownUserId(): string | null {
  return shownUserId(useSession());
}
