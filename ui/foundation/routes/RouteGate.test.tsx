import type { Session } from '@supabase/supabase-js';
import { render, screen } from '@testing-library/react';
import { useParams } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { SessionContext } from '../session/SessionContext';
import { RouteGate } from './RouteGate';

vi.mock('../signin/SignInScreen', () => ({ SignInScreen: () => <h1>Welcome back</h1> }));

function People() {
  return <h1>People of {useParams().spaceId}</h1>;
}
const routes = [{ path: '/s/:spaceId/people', element: <People /> }];
const loadRoutes = async () => routes;

function renderGate(session: Session | null, loading = false, cachedUserId: string | null = null) {
  return render(
    <SessionContext.Provider value={{ session, loading, cachedUserId }}>
      <RouteGate routes={loadRoutes} />
    </SessionContext.Provider>,
  );
}

// Both screens load with their own scripts, which can take a while on a busy machine.
const loaded = { timeout: 10000 };

describe('RouteGate', () => {
  it('renders nothing while the session loads', () => {
    const { container } = renderGate(null, true);
    expect(container).toBeEmptyDOMElement();
  });

  it(
    'shows sign-in for any address without a session, then that address once signed in',
    { timeout: 30000 },
    async () => {
      window.location.hash = '#/s/s1/people';
      const view = renderGate(null);
      expect(await screen.findByRole('heading', {}, loaded)).toHaveTextContent('Welcome back');
      view.rerender(
        <SessionContext.Provider
          value={{ session: { user: { id: 'u1' } } as Session, loading: false }}
        >
          <RouteGate routes={loadRoutes} />
        </SessionContext.Provider>,
      );
      expect(await screen.findByRole('heading', {}, loaded)).toHaveTextContent('People of s1');
    },
  );

  it(
    "routes the last user's cached frame while the session is read, then signs out without it",
    { timeout: 30000 },
    async () => {
      window.location.hash = '#/s/s1/people';
      const view = renderGate(null, true, 'u1');
      expect(await screen.findByRole('heading', {}, loaded)).toHaveTextContent('People of s1');
      view.rerender(
        <SessionContext.Provider value={{ session: null, loading: false, cachedUserId: null }}>
          <RouteGate routes={loadRoutes} />
        </SessionContext.Provider>,
      );
      expect(await screen.findByRole('heading', {}, loaded)).toHaveTextContent('Welcome back');
      expect(screen.queryByText('People of s1')).not.toBeInTheDocument();
    },
  );
});
