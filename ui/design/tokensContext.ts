import { createContext } from 'react';
import type { Tokens } from './tokens';

/** Carries the token object from `TokensProvider` to `useTokens`; null outside a provider. */
export const TokensContext = createContext<Tokens | null>(null);
