import { afterEach, describe, expect, it, vi } from 'vitest';
import { signInWithProvider, type ProviderAuth, type ProviderDesktop } from './signInWithProvider';

function setup(start: { url?: string | null; error?: string } = {}) {
  let deliver: (urls: string[]) => void = () => {};
  const stop = vi.fn();
  const desktop = {
    isDesktop: () => true,
    onDeepLink: vi.fn(async (handler: (urls: string[]) => void) => {
      deliver = handler;
      return stop;
    }),
    openUrl: vi.fn(async () => {}),
  } satisfies ProviderDesktop;
  const auth = {
    signInWithOAuth: vi.fn(async () => ({
      data: {
        provider: 'google',
        url: start.url === undefined ? 'http://idp/authorize' : start.url,
      },
      error: start.error ? { message: start.error } : null,
    })),
    exchangeCodeForSession: vi.fn(async () => ({ data: {}, error: null })),
    setSession: vi.fn(async () => ({ data: {}, error: null })),
  };
  return {
    desktop,
    auth: auth as unknown as ProviderAuth,
    raw: auth,
    stop,
    deliver: (u: string[]) => deliver(u),
  };
}

afterEach(() => vi.useRealTimers());

describe('signInWithProvider', () => {
  it('refuses outside the desktop shell', async () => {
    const { desktop, auth } = setup();
    const result = await signInWithProvider('google', auth, { ...desktop, isDesktop: () => false });
    expect(result).toEqual({
      kind: 'error',
      message: 'Sign-in with a provider needs the desktop app.',
    });
  });

  it('opens the authorisation page, ignores other deep links and finishes with the callback', async () => {
    const { desktop, auth, raw, stop, deliver } = setup();
    const pending = signInWithProvider('google', auth, desktop);
    await vi.waitFor(() => expect(desktop.openUrl).toHaveBeenCalledWith('http://idp/authorize'));
    expect(raw.signInWithOAuth).toHaveBeenCalledWith({
      provider: 'google',
      options: { redirectTo: 'banterly-desktop://auth/callback', skipBrowserRedirect: true },
    });
    deliver(['banterly-desktop://invite/xyz']);
    deliver(['https://elsewhere', 'banterly-desktop://auth/callback?code=c1']);
    await expect(pending).resolves.toEqual({ kind: 'signed-in' });
    expect(raw.exchangeCodeForSession).toHaveBeenCalledWith('c1');
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it('gives up quietly at the time limit', async () => {
    vi.useFakeTimers();
    const { desktop, auth, stop } = setup();
    const pending = signInWithProvider('google', auth, desktop);
    await vi.advanceTimersByTimeAsync(299_999);
    await vi.advanceTimersByTimeAsync(1);
    await expect(pending).resolves.toEqual({ kind: 'cancelled' });
    expect(stop).toHaveBeenCalled();
  });

  it('ends with "cancelled" when the person cancels, and ignores a callback that comes later', async () => {
    const { desktop, auth, raw, stop, deliver } = setup();
    const cancel = new AbortController();
    const pending = signInWithProvider('google', auth, desktop, 300_000, cancel.signal);
    await vi.waitFor(() => expect(desktop.openUrl).toHaveBeenCalled());
    cancel.abort();
    await expect(pending).resolves.toEqual({ kind: 'cancelled' });
    expect(stop).toHaveBeenCalledTimes(1);
    deliver(['banterly-desktop://auth/callback?code=late']);
    await Promise.resolve();
    expect(raw.exchangeCodeForSession).not.toHaveBeenCalled();
  });

  it('opens no browser when cancelled while the start is asked for', async () => {
    const { desktop, auth, raw } = setup();
    const cancel = new AbortController();
    raw.signInWithOAuth.mockImplementationOnce(async () => {
      cancel.abort();
      return { data: { provider: 'google', url: 'http://idp/authorize' }, error: null };
    });
    await expect(
      signInWithProvider('google', auth, desktop, 300_000, cancel.signal),
    ).resolves.toEqual({ kind: 'cancelled' });
    expect(desktop.openUrl).not.toHaveBeenCalled();
  });

  it.each([
    [{ error: 'Provider is not enabled' }, 'Provider is not enabled'],
    [{ url: null }, 'Could not start sign-in.'],
  ])('reports a refused start %o', async (start, message) => {
    const { desktop, auth, stop } = setup(start);
    await expect(signInWithProvider('google', auth, desktop)).resolves.toEqual({
      kind: 'error',
      message,
    });
    expect(desktop.openUrl).not.toHaveBeenCalled();
    expect(stop).toHaveBeenCalled();
  });

  it.each([
    [new Error('No browser found'), 'No browser found'],
    ['opener refused the URL', 'opener refused the URL'],
    [{}, 'Could not open sign-in.'],
  ])('reports a browser that fails to open (%o)', async (thrown, message) => {
    const { desktop, auth } = setup();
    desktop.openUrl.mockRejectedValueOnce(thrown);
    await expect(signInWithProvider('google', auth, desktop)).resolves.toEqual({
      kind: 'error',
      message,
    });
  });
});
