import type { AuthChangeEvent, Session } from '@supabase/supabase-js';
import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { SessionProvider, type SessionAuth } from './SessionProvider';
import { shownUserId, useSession } from './useSession';

type Listener = (event: AuthChangeEvent, session: Session | null) => void;

function fakeAuth(restored: Session | null | Error) {
  let listener: Listener = () => {};
  const unsubscribe = vi.fn();
  const auth = {
    getSession: vi.fn(() =>
      restored instanceof Error
        ? Promise.reject(restored)
        : Promise.resolve({ data: { session: restored }, error: null }),
    ),
    onAuthStateChange: vi.fn((callback: Listener) => {
      listener = callback;
      return { data: { subscription: { unsubscribe } } };
    }),
  } as unknown as SessionAuth;
  return {
    auth,
    loadAuth: vi.fn(() => Promise.resolve(auth)),
    emit: (event: AuthChangeEvent, s: Session | null) => listener(event, s),
    unsubscribe,
  };
}

function Probe() {
  const state = useSession();
  const shown = shownUserId(state);
  const text = state.session?.user.email ?? (state.loading ? 'loading' : 'signed out');
  return <p>{shown ? `${text} as ${shown}` : text}</p>;
}

const session = (email: string, id = 'u1') =>
  ({ access_token: 't', user: { id, email } }) as unknown as Session;

/** A promise with its resolve function, for a frame paint the test decides. */
function paint() {
  let resolve = () => {};
  const painted = new Promise<void>((done) => {
    resolve = done;
  });
  return { framePainted: () => painted, resolve };
}

const noCachedUser = () => null;

/** A copy of the last frame as the page's boot script paints it, outside React's root. */
function paintedCopy() {
  const copy = document.createElement('div');
  copy.id = 'frame-copy';
  document.body.append(copy);
  return copy;
}

describe('SessionProvider', () => {
  it('is loading until the restore finishes, then shows the restored session', async () => {
    const { loadAuth } = fakeAuth(session('ada@example.com'));
    render(
      <SessionProvider loadAuth={loadAuth} startUser={noCachedUser}>
        <Probe />
      </SessionProvider>,
    );
    expect(screen.getByText('loading')).toBeInTheDocument();
    expect(await screen.findByText('ada@example.com as u1')).toBeInTheDocument();
    expect(localStorage.getItem('last-user')).toBe('u1');
  });

  it('takes a copy painted before the scripts off at once when it paints no cached frame', () => {
    const copy = paintedCopy();
    const { loadAuth } = fakeAuth(session('ada@example.com'));
    render(
      <SessionProvider loadAuth={loadAuth} startUser={noCachedUser}>
        <Probe />
      </SessionProvider>,
    );
    expect(copy.isConnected).toBe(false);
  });

  it('ends loading without a session when the restore fails', async () => {
    const { loadAuth } = fakeAuth(new Error('keychain gone'));
    render(
      <SessionProvider loadAuth={loadAuth} startUser={noCachedUser}>
        <Probe />
      </SessionProvider>,
    );
    expect(await screen.findByText('signed out')).toBeInTheDocument();
  });

  it('follows auth events and clears only the "snapshot:" keys and the last user on sign-out', async () => {
    localStorage.setItem('snapshot:spaces-u1', '[]');
    localStorage.setItem('snapshot:space-u1-s1', '{}');
    localStorage.setItem('last-space', 's1');
    const { loadAuth, emit, unsubscribe } = fakeAuth(null);
    const view = render(
      <SessionProvider loadAuth={loadAuth} startUser={noCachedUser}>
        <Probe />
      </SessionProvider>,
    );
    await screen.findByText('signed out');
    act(() => emit('SIGNED_IN', session('bo@example.com')));
    expect(screen.getByText('bo@example.com as u1')).toBeInTheDocument();
    expect(localStorage.getItem('last-user')).toBe('u1');
    act(() => emit('SIGNED_OUT', null));
    expect(screen.getByText('signed out')).toBeInTheDocument();
    expect(Object.keys(localStorage)).toEqual(['last-space']);
    view.unmount();
    expect(unsubscribe).toHaveBeenCalled();
  });
});

describe('SessionProvider with the last user cached', () => {
  /** Renders a start that paints u1's cached frame; returns what ends that frame's paint. */
  function renderCachedStart(loadAuth: () => Promise<SessionAuth>) {
    const { framePainted, resolve } = paint();
    render(
      <SessionProvider loadAuth={loadAuth} startUser={() => 'u1'} framePainted={framePainted}>
        <Probe />
      </SessionProvider>,
    );
    return resolve;
  }

  it('shows the last user at once and reads the session only after the frame painted', async () => {
    localStorage.setItem('last-user', 'u1');
    const copy = paintedCopy();
    const { loadAuth, auth } = fakeAuth(session('ada@example.com'));
    const resolve = renderCachedStart(loadAuth);
    expect(screen.getByText('loading as u1')).toBeInTheDocument();
    // The copy painted before the scripts stays until a frame replaces it.
    expect(copy.isConnected).toBe(true);
    await act(() => Promise.resolve());
    expect(loadAuth).not.toHaveBeenCalled();
    resolve();
    expect(await screen.findByText('ada@example.com as u1')).toBeInTheDocument();
    expect(auth.getSession).toHaveBeenCalled();
    expect(localStorage.getItem('last-user')).toBe('u1');
    expect(copy.isConnected).toBe(false);
  });

  it.each([
    ['no session', null],
    ['a refused session', new Error('refresh refused')],
  ])('drops the frame and forgets the last user with %s', async (_, restored) => {
    localStorage.setItem('last-user', 'u1');
    localStorage.setItem('snapshot:spaces-u1', '[]');
    localStorage.setItem('snapshot:frame-u1', '{}');
    const copy = paintedCopy();
    const { loadAuth } = fakeAuth(restored);
    const resolve = renderCachedStart(loadAuth);
    resolve();
    expect(await screen.findByText('signed out')).toBeInTheDocument();
    expect(localStorage.getItem('last-user')).toBeNull();
    // Nothing of the frame paints at the next start, nor stays on this one.
    expect(localStorage.getItem('snapshot:frame-u1')).toBeNull();
    expect(copy.isConnected).toBe(false);
    // The person may be signing in again: their cache stays for them alone.
    expect(localStorage.getItem('snapshot:spaces-u1')).toBe('[]');
  });

  it("switches to another person's session, erasing the painted person's cache and address", async () => {
    localStorage.setItem('last-user', 'u1');
    localStorage.setItem('snapshot:spaces-u1', '[]');
    localStorage.setItem('snapshot:space-u1-s1', '{}');
    localStorage.setItem('snapshot:spaces-u2', '[]');
    window.history.replaceState(null, '', '#/s/s1/c/c1');
    const { loadAuth } = fakeAuth(session('bo@example.com', 'u2'));
    const resolve = renderCachedStart(loadAuth);
    expect(screen.getByText('loading as u1')).toBeInTheDocument();
    resolve();
    expect(await screen.findByText('bo@example.com as u2')).toBeInTheDocument();
    expect(localStorage.getItem('last-user')).toBe('u2');
    expect(Object.keys(localStorage).filter((key) => key.startsWith('snapshot:'))).toEqual([
      'snapshot:spaces-u2',
    ]);
    expect(window.location.hash).toBe('#/');
  });
});

describe('useSession', () => {
  it('fails clearly outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useSession must be used inside SessionProvider');
  });
});
