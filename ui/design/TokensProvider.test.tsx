import { render, renderHook, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { colourOf, tokens, type Tokens } from './tokens';
import { TokensProvider } from './TokensProvider';
import { useTokens } from './useTokens';

function Swatch() {
  return <span>{colourOf(useTokens(), 'brand', 500)}</span>;
}

describe('TokensProvider', () => {
  afterEach(() => vi.restoreAllMocks());

  it('hands its tokens to useTokens below it', () => {
    const custom: Tokens = { ...tokens, colors: { ...tokens.colors, brand: { 500: '#123456' } } };
    render(
      <TokensProvider tokens={tokens}>
        <Swatch />
        <TokensProvider tokens={custom}>
          <Swatch />
        </TokensProvider>
      </TokensProvider>,
    );
    expect(screen.getAllByText(/^#/).map((node) => node.textContent)).toEqual([
      '#00774b',
      '#123456',
    ]);
  });

  it('makes useTokens fail outside a provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useTokens())).toThrow(
      'useTokens: wrap the app in <TokensProvider tokens={tokens}> (tokens from app/mobile/theme/tokens.json)',
    );
  });
});
