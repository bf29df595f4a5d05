import type { Session } from '@supabase/supabase-js';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatApi } from '../chat/ChatApi';
import { ChatError } from '../chat/ChatError';
import { SessionContext, type SessionState } from '../session/SessionContext';
import { SnapshotCache, snapshotKeys } from '../space/SnapshotCache';
import type { SpaceEntry } from '../space/types';
import { SpacesScreen } from './SpacesScreen';

const entry = (id: string, name: string): SpaceEntry => ({
  id,
  name,
  color: 'plum',
  icon_url: null,
  invite_code: null,
  share_url: null,
  storage_bytes: 0,
  role: 'member',
});

function renderScreen(options: {
  path?: string;
  get?: () => Promise<unknown>;
  post?: (path: string, body: unknown) => Promise<unknown>;
  cache?: SnapshotCache;
  /** Painted for the last user u1 before the session is read. */
  beforeSession?: boolean;
}) {
  const api = {
    get: vi.fn(options.get ?? (async () => ({ spaces: [] }))),
    post: vi.fn(options.post ?? (async () => ({ space: { id: 'new' } }))),
  };
  const cache = options.cache ?? new SnapshotCache(null);
  const router = createMemoryRouter(
    [
      {
        path: '/',
        element: <SpacesScreen api={api as unknown as ChatApi} cache={cache} signOut={vi.fn()} />,
      },
      { path: '/s/:spaceId', element: <p>space</p> },
    ],
    { initialEntries: [options.path ?? '/'] },
  );
  const read = { session: { user: { id: 'u1' } } as Session, loading: false };
  const tree = (state: SessionState) => (
    <SessionContext.Provider value={state}>
      <RouterProvider router={router} />
    </SessionContext.Provider>
  );
  const { rerender } = render(
    tree(options.beforeSession ? { session: null, loading: true, cachedUserId: 'u1' } : read),
  );
  const sessionRead = () => rerender(tree(read));
  return { api, router, cache, sessionRead, user: userEvent.setup() };
}

const answer = (...spaces: SpaceEntry[]) => ({
  spaces: spaces.map(({ role, ...space }) => ({ space, role })),
});

beforeEach(() => localStorage.clear());

describe('SpacesScreen', () => {
  it('opens the remembered space by itself, replacing the history entry', async () => {
    localStorage.setItem('last-space', 's2');
    const { router } = renderScreen({
      get: async () => answer(entry('s1', 'A'), entry('s2', 'B')),
    });
    await act(async () => {});
    expect(router.state.location.pathname).toBe('/s/s2');
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it('lists the spaces with "choose", and writes the fresh list to the cache', async () => {
    const { router, cache } = renderScreen({
      path: '/?choose=1',
      get: async () => answer(entry('s1', 'Compilers')),
    });
    expect(screen.getByRole('status', { name: 'Loading spaces' })).toBeInTheDocument();
    expect(await screen.findByRole('link', { name: 'Compilers' })).toHaveAttribute('href', '/s/s1');
    expect(router.state.location.pathname).toBe('/');
    expect(
      cache.readNow(snapshotKeys.spaces('u1'), (v): v is unknown[] => Array.isArray(v)),
    ).toEqual([entry('s1', 'Compilers')]);
  });

  it('shows the cached list while the network has not answered', async () => {
    const cache = new SnapshotCache(null);
    cache.write(snapshotKeys.spaces('u1'), [entry('s1', 'Cached')]);
    renderScreen({ path: '/?choose=1', cache, get: () => new Promise(() => {}) });
    expect(await screen.findByRole('link', { name: 'Cached' })).toBeInTheDocument();
  });

  it('paints the cached empty list before the session is read, and asks for the list only after', async () => {
    const cache = new SnapshotCache(null);
    cache.write(snapshotKeys.spaces('u1'), []);
    const { api, sessionRead } = renderScreen({
      cache,
      beforeSession: true,
      get: async () => answer(),
    });
    // In the first paint: no spinner, the empty text and both forms.
    expect(screen.queryByRole('status', { name: 'Loading spaces' })).toBeNull();
    expect(screen.getByText(/A space is where your team talks/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Create space' })).toBeInTheDocument();
    await act(async () => {});
    expect(api.get).not.toHaveBeenCalled();
    sessionRead();
    await act(async () => {});
    expect(api.get).toHaveBeenCalledTimes(1);
  });

  it('shows a failed load with "Retry" and the empty text, and loads again', async () => {
    let fail = true;
    const { user } = renderScreen({
      get: async () => {
        if (fail) throw new ChatError(0, "Can't reach Banterly.");
        return answer(entry('s1', 'Back'));
      },
      path: '/?choose',
    });
    expect(await screen.findByRole('alert')).toHaveTextContent("Can't reach Banterly.");
    expect(screen.getByText(/A space is where your team talks/)).toBeInTheDocument();
    fail = false;
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('link', { name: 'Back' })).toBeInTheDocument();
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });

  it('creates a space with the trimmed name and opens it', async () => {
    const { api, router, user } = renderScreen({ path: '/?choose=1' });
    const create = screen.getByRole('button', { name: 'Create space' });
    expect(create).toBeDisabled();
    await user.type(screen.getByLabelText('Space name'), '  Kernels  ');
    await user.click(create);
    expect(api.post).toHaveBeenCalledWith('/spaces', { name: 'Kernels' });
    expect(router.state.location.pathname).toBe('/s/new');
  });

  it('joins with an invite token and keeps the text on failure', async () => {
    const { api, user } = renderScreen({
      path: '/?choose=1',
      post: async () => Promise.reject(new ChatError(404, 'That invite has expired.')),
    });
    const field = screen.getByLabelText('Invite code or link');
    await user.type(field, 'https://b.app/?join=c&invite=t%2B1');
    await user.click(screen.getByRole('button', { name: 'Join space' }));
    expect(api.post).toHaveBeenCalledWith('/invites/accept', { token: 't+1' });
    expect(await screen.findByRole('alert')).toHaveTextContent('That invite has expired.');
    expect(field).toHaveValue('https://b.app/?join=c&invite=t%2B1');
  });
});
