import type { Session, SupabaseClient } from '@supabase/supabase-js';
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { sharedSnapshotCache } from '../space/SnapshotCache';
import { markStartup } from '../boot/startupMarks';
import { SessionContext } from './SessionContext';

/** The part of the backend client's authentication this provider uses. */
export type SessionAuth = Pick<SupabaseClient['auth'], 'getSession' | 'onAuthStateChange'>;

/** Restores the persisted session at start and publishes every later change to the screens. */
export function SessionProvider({ auth, children }: { auth: SessionAuth; children: ReactNode }) {
  const [session, setSession] = useState<Session | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    auth
      .getSession()
      .then(({ data }) => {
        markStartup('session');
        if (live) setSession(data.session);
      })
      .catch(() => {
        // A restore that fails leaves the user signed out.
      })
      .finally(() => {
        if (live) setLoading(false);
      });
    const { data } = auth.onAuthStateChange((event, next) => {
      setSession(next);
      if (event === 'SIGNED_OUT') sharedSnapshotCache().clear();
    });
    return () => {
      live = false;
      data.subscription.unsubscribe();
    };
  }, [auth]);

  const value = useMemo(() => ({ session, loading }), [session, loading]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}
