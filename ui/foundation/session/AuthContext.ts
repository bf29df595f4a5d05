import type { Session } from '@supabase/supabase-js';
import { createContext } from 'react';
import type { Profile } from '../space/types';

/** Who is signed in, as the screens read it. */
export interface AuthState {
  session: Session | null;
  /** The signed-in person's profile among the space's members; null outside a space. */
  currentUser: Profile | null;
  isAdmin: boolean;
  isAnonymous: boolean;
  loading: boolean;
  /** While the session is read: the last user, whose cached frame is painted meanwhile. */
  cachedUserId?: string | null;
  /** Reloads `currentUser`; at the root it resolves to null. */
  refresh: () => Promise<Profile | null>;
}

/** The context behind `useAuth`. */
export const AuthContext = createContext<AuthState | null>(null);
