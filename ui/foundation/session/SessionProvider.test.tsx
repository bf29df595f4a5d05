import type { AuthChangeEvent, Session } from '@supabase/supabase-js';
import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { SessionProvider, type SessionAuth } from './SessionProvider';
import { useSession } from './useSession';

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
    emit: (event: AuthChangeEvent, s: Session | null) => listener(event, s),
    unsubscribe,
  };
}

function Probe() {
  const { session, loading } = useSession();
  return <p>{loading ? 'loading' : (session?.user.email ?? 'signed out')}</p>;
}

const session = (email: string) => ({ access_token: 't', user: { email } }) as unknown as Session;

describe('SessionProvider', () => {
  it('is loading until the restore finishes, then shows the restored session', async () => {
    const { auth } = fakeAuth(session('ada@example.com'));
    render(
      <SessionProvider auth={auth}>
        <Probe />
      </SessionProvider>,
    );
    expect(screen.getByText('loading')).toBeInTheDocument();
    expect(await screen.findByText('ada@example.com')).toBeInTheDocument();
  });

  it('ends loading without a session when the restore fails', async () => {
    const { auth } = fakeAuth(new Error('keychain gone'));
    render(
      <SessionProvider auth={auth}>
        <Probe />
      </SessionProvider>,
    );
    expect(await screen.findByText('signed out')).toBeInTheDocument();
  });

  it('follows auth events and clears only the "snapshot:" keys on sign-out', async () => {
    localStorage.setItem('snapshot:spaces-u1', '[]');
    localStorage.setItem('snapshot:space-u1-s1', '{}');
    localStorage.setItem('last-space', 's1');
    const { auth, emit, unsubscribe } = fakeAuth(null);
    const view = render(
      <SessionProvider auth={auth}>
        <Probe />
      </SessionProvider>,
    );
    await screen.findByText('signed out');
    act(() => emit('SIGNED_IN', session('bo@example.com')));
    expect(screen.getByText('bo@example.com')).toBeInTheDocument();
    act(() => emit('SIGNED_OUT', null));
    expect(screen.getByText('signed out')).toBeInTheDocument();
    expect(Object.keys(localStorage)).toEqual(['last-space']);
    view.unmount();
    expect(unsubscribe).toHaveBeenCalled();
  });
});

describe('useSession', () => {
  it('fails clearly outside its provider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useSession must be used inside SessionProvider');
  });
});
