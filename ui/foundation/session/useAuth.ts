import { useContext } from 'react';
import { AuthContext, type AuthState } from './AuthContext';

/** The signed-in person as the screens read it; fails outside an `AuthContext` provider. */
export function useAuth(): AuthState {
  const value = useContext(AuthContext);
  if (!value) throw new Error('useAuth must be used inside AuthContext.Provider');
  return value;
}
