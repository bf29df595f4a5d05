import type { Session } from '@supabase/supabase-js';
import { createContext } from 'react';

/** What `SessionProvider` publishes: the session and whether the first restore is still running. */
export interface SessionState {
  session: Session | null;
  loading: boolean;
}

/** The context behind `SessionProvider` and `useSession`. */
export const SessionContext = createContext<SessionState | null>(null);
