import { describe, expect, it, vi } from 'vitest';
import { finishProviderSignIn, type CallbackAuth } from './finishProviderSignIn';

function fakeAuth(outcome: { error: { message: string } | null } = { error: null }) {
  return {
    exchangeCodeForSession: vi.fn(async () => ({ data: {}, ...outcome })),
    setSession: vi.fn(async () => ({ data: {}, ...outcome })),
  };
}

const base = 'banterly-desktop://auth/callback';

describe('finishProviderSignIn', () => {
  it.each([
    ['a code in the query', `${base}?code=abc`, 'exchangeCodeForSession', ['abc']],
    ['a code in the fragment', `${base}#code=xyz`, 'exchangeCodeForSession', ['xyz']],
    [
      'tokens in the fragment',
      `${base}#access_token=at&refresh_token=rt&token_type=bearer`,
      'setSession',
      [{ access_token: 'at', refresh_token: 'rt' }],
    ],
  ])('signs in with %s', async (_, url, operation, args) => {
    const auth = fakeAuth();
    await expect(finishProviderSignIn(url, auth as unknown as CallbackAuth)).resolves.toEqual({
      kind: 'signed-in',
    });
    expect(auth[operation as keyof typeof auth]).toHaveBeenCalledWith(...args);
  });

  it.each([
    [
      'the description of an error in the query',
      `${base}?error=access_denied&error_description=The+user+said+no`,
      'The user said no',
    ],
    ['an error without a description', `${base}#error=server_error`, 'server_error'],
    ['no code and only one token', `${base}#access_token=at`, 'Sign-in returned without a code.'],
    ['no parameters', base, 'Sign-in returned without a code.'],
  ])('answers %s', async (_, url, message) => {
    const auth = fakeAuth();
    await expect(finishProviderSignIn(url, auth as unknown as CallbackAuth)).resolves.toEqual({
      kind: 'error',
      message,
    });
    expect(auth.exchangeCodeForSession).not.toHaveBeenCalled();
  });

  it.each([
    ['its message', 'Code verifier missing.', 'Code verifier missing.'],
    ['the fallback when it has none', '', 'Something went wrong. Please try again.'],
  ])('reports a failed exchange with %s', async (_, text, message) => {
    const auth = fakeAuth({ error: { message: text } });
    const result = await finishProviderSignIn(`${base}?code=c`, auth as unknown as CallbackAuth);
    expect(result).toEqual({ kind: 'error', message });
  });

  it('reports an unparsable URL with the parser message', async () => {
    const result = await finishProviderSignIn('not a url', fakeAuth() as unknown as CallbackAuth);
    expect(result.kind).toBe('error');
    expect(result.kind === 'error' && result.message).not.toBe('');
  });
});
