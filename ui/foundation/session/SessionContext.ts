import type { Session } from '@supabase/supabase-js';
import { createContext } from 'react';

/** What `SessionProvider` publishes: the session and whether the first restore is still running. */
export interface SessionState {
  session: Session | null;
  loading: boolean;
  /**
   * While the first restore runs: the last signed-in person, whose cached frame is painted
   * before their session is read; null (or absent) when the start waits for the session.
   */
  cachedUserId?: string | null;
}

/** The context behind `SessionProvider` and `useSession`. */
export const SessionContext = createContext<SessionState | null>(null);
