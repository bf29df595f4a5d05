import type { ReactNode } from 'react';
import type { Tokens } from './tokens';
import { TokensContext } from './tokensContext';

/** Makes the token object available to the component tree below it. */
export function TokensProvider({ tokens, children }: { tokens: Tokens; children?: ReactNode }) {
  return <TokensContext.Provider value={tokens}>{children}</TokensContext.Provider>;
}
