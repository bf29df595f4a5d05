import { useMemo, type ReactNode } from 'react';
import { AuthContext, type AuthState } from './AuthContext';
import { useSession } from './useSession';

const noProfile = () => Promise.resolve(null);

/** Fills `AuthContext` at the root from the session alone; a space fills it again with the profile. */
export function RootAuthProvider({ children }: { children: ReactNode }) {
  const { session, loading, cachedUserId = null } = useSession();
  const value = useMemo<AuthState>(
    () => ({
      session,
      loading,
      cachedUserId: session ? null : cachedUserId,
      currentUser: null,
      isAdmin: false,
      isAnonymous: false,
      refresh: noProfile,
    }),
    [session, loading, cachedUserId],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
