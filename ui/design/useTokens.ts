import { useContext } from 'react';
import type { Tokens } from './tokens';
import { TokensContext } from './tokensContext';

/** Reads the token object of the nearest `TokensProvider`, failing clearly outside one. */
export function useTokens(): Tokens {
  const tokens = useContext(TokensContext);
  if (!tokens) {
    throw new Error(
      'useTokens: wrap the app in <TokensProvider tokens={tokens}> (tokens from app/mobile/theme/tokens.json)',
    );
  }
  return tokens;
}
