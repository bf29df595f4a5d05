import type { Session } from '@supabase/supabase-js';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AuthContext, type AuthState } from '../session/AuthContext';
import { fakeSpaceContext } from '../space/fakeSpaceContext';
import { SpaceContext, type SpaceContextValue } from '../space/SpaceContext';
import type { Role, Space } from '../space/types';
import { SpaceShell } from './SpaceShell';

// The menus load after the frame; a press before that opens them when they arrive, which can
// take a while on a busy machine.
const loaded = { timeout: 10000 };

const space = (id: string, name: string): Space => ({
  id,
  name,
  color: 'ocean',
  icon_url: null,
  invite_code: null,
  share_url: null,
  storage_bytes: 0,
});

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname}</p>;
}

function renderShell(
  overrides: Partial<SpaceContextValue> = {},
  role: Role = 'member',
  authOverrides: Partial<AuthState> = {},
) {
  const value = fakeSpaceContext({
    space: space('s1', 'Compilers'),
    mySpaces: [space('s1', 'Compilers'), space('s2', 'Kernels')],
    role,
    ...overrides,
  });
  const auth: AuthState = {
    session: {
      user: { id: 'u1', email: 'ada@example.com', user_metadata: {} },
    } as unknown as Session,
    currentUser: null,
    isAdmin: false,
    isAnonymous: false,
    loading: false,
    refresh: async () => null,
    ...authOverrides,
  };
  const router = createMemoryRouter(
    [
      {
        path: '/s/:spaceId',
        element: <SpaceShell />,
        children: [{ path: '*', element: <Where /> }],
      },
      { path: '*', element: <Where /> },
    ],
    { initialEntries: ['/s/s1/c/c1'] },
  );
  render(
    <AuthContext.Provider value={auth}>
      <SpaceContext.Provider value={value}>
        <RouterProvider router={router} />
      </SpaceContext.Provider>
    </AuthContext.Provider>,
  );
  return { router, user: userEvent.setup() };
}

afterEach(() => {
  vi.useRealTimers();
  delete window.__HEARTHKIT__;
  document.head.innerHTML = '';
});

/** The page as the desktop shell shows it: its style sheet linked, the shell's marker set. */
function asDesktopPage() {
  document.head.innerHTML = '<link rel="stylesheet" href="/assets/index-abc.css">';
  window.__HEARTHKIT__ = { invoke: async () => null, listen: async () => () => {} };
}

describe('SpaceShell and the copy of its frame', () => {
  it('takes the painted copy off the screen as it commits', () => {
    const copy = document.createElement('div');
    copy.id = 'frame-copy';
    document.body.append(copy);
    renderShell();
    expect(document.getElementById('frame-copy')).toBeNull();
  });

  it("keeps a copy for the session's person once the frame has settled, without the screen inside", async () => {
    vi.useFakeTimers();
    asDesktopPage();
    localStorage.setItem('last-user', 'u1');
    renderShell();
    await act(() => vi.dynamicImportSettled());
    act(() => vi.advanceTimersByTime(1000));
    expect(localStorage.getItem('snapshot:frame-u1')).toBeNull();
    act(() => vi.advanceTimersByTime(1500));
    const stored = JSON.parse(localStorage.getItem('snapshot:frame-u1') ?? 'null') as {
      v: number;
      sheet: string;
      html: string;
    };
    expect(stored).toMatchObject({ v: 1, sheet: '/assets/index-abc.css' });
    expect(stored.html).toContain('Compilers');
    expect(stored.html).not.toContain('/s/s1/c/c1');
    expect(stored.html).not.toMatch(/ (id|href|onclick)=/);
  });

  it.each<[string, () => void, Partial<AuthState>]>([
    ['in the web build', () => {}, {}],
    [
      'before the session is read',
      asDesktopPage,
      { session: null, loading: true, cachedUserId: 'u1' },
    ],
    ['once the person is no longer the last user (signed out)', asDesktopPage, {}],
  ])('keeps no copy %s', async (name, page, auth) => {
    vi.useFakeTimers();
    page();
    if (!name.includes('signed out')) localStorage.setItem('last-user', 'u1');
    renderShell({}, 'member', auth);
    await act(() => vi.dynamicImportSettled());
    act(() => vi.advanceTimersByTime(5000));
    expect(localStorage.getItem('snapshot:frame-u1')).toBeNull();
  });
});

describe('SpaceShell', () => {
  it("paints the last user's cached frame before the session is read, without the screen inside", () => {
    const ada = { id: 'u1', full_name: 'Ada Lovelace', email: 'ada@example.com', avatar_url: null };
    renderShell({ members: [{ user: ada, role: 'owner' }] }, 'owner', {
      session: null,
      loading: true,
      cachedUserId: 'u1',
    });
    expect(screen.getByRole('complementary')).toHaveTextContent('Ada Lovelace');
    expect(screen.getByRole('complementary')).toHaveTextContent('ada@example.com');
    expect(screen.queryByTestId('where')).not.toBeInTheDocument();
  });

  it('gives the bell "99+" above 99 while its label keeps the full count', () => {
    renderShell({ unreadNotifications: 100 });
    const bell = screen.getByRole('link', { name: 'Notifications, 100 unread' });
    expect(bell).toHaveTextContent('99+');
  });

  it.each([
    ['guest', ['New message', 'New channel']],
    ['member', ['New message', 'New hub', 'New channel']],
  ] as const)('offers a %s these "Create" items: %j', async (role, items) => {
    const { user } = renderShell({}, role);
    await user.click(screen.getByRole('button', { name: 'Create' }));
    const menu = await screen.findByRole('menu', {}, loaded);
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((item) => item.textContent),
    ).toEqual(items);
  });

  it.each([
    ['owner', true],
    ['admin', true],
    ['member', false],
    ['guest', false],
  ] as const)('lists "Hubs" in the space menu for a %s: %s', async (role, listed) => {
    const { user } = renderShell({}, role);
    await user.click(screen.getByRole('button', { name: 'Space menu' }));
    const menu = await screen.findByRole('menu', {}, loaded);
    expect(within(menu).queryByRole('menuitem', { name: 'Hubs' }) !== null).toBe(listed);
  });

  it('collapses the sidebar with its toggle and remembers that', async () => {
    const { user } = renderShell();
    await user.click(screen.getByRole('button', { name: 'Hide sidebar' }));
    expect(screen.getByRole('button', { name: 'Show sidebar' })).toBeInTheDocument();
    expect(localStorage.getItem('sidebar-collapsed')).toBe('true');
  });

  it('shows the overlay after holding Control for 600 ms, not before, and K hides it and selects search', () => {
    vi.useFakeTimers();
    renderShell();
    const search = screen.getByRole('combobox', { name: 'Search messages, channels and people' });
    fireEvent.change(search, { target: { value: 'parser' } });
    fireEvent.keyDown(window, { key: 'Control', ctrlKey: true });
    act(() => vi.advanceTimersByTime(500));
    expect(screen.queryByRole('dialog', { name: 'Keyboard shortcuts' })).toBeNull();
    act(() => vi.advanceTimersByTime(100));
    expect(screen.getByRole('dialog', { name: 'Keyboard shortcuts' })).toHaveTextContent('Ctrl');
    fireEvent.keyDown(window, { key: 'k', code: 'KeyK', ctrlKey: true });
    expect(screen.queryByRole('dialog', { name: 'Keyboard shortcuts' })).toBeNull();
    expect(search).toHaveFocus();
    expect([search as HTMLInputElement].map((i) => [i.selectionStart, i.selectionEnd])).toEqual([
      [0, 6],
    ]);
  });

  it('opens the n-th space with Control and a digit, and does nothing past the last', () => {
    const { router } = renderShell();
    fireEvent.keyDown(window, { key: '3', code: 'Digit3', ctrlKey: true });
    expect(router.state.location.pathname).toBe('/s/s1/c/c1');
    fireEvent.keyDown(window, { key: '2', code: 'Digit2', ctrlKey: true });
    expect(router.state.location.pathname).toBe('/s/s2');
  });

  it('goes to the new-conversation and new-channel pages', () => {
    const { router } = renderShell();
    fireEvent.keyDown(window, { key: 'n', code: 'KeyN', ctrlKey: true });
    expect(router.state.location.pathname).toBe('/s/s1/new-conversation');
    fireEvent.keyDown(window, { key: '+', code: 'Equal', ctrlKey: true, shiftKey: true });
    expect(router.state.location.pathname).toBe('/s/s1/new-channel');
  });

  it('leaves Control+Left to a message box with text and collapses from an empty one', () => {
    renderShell();
    const box = document.createElement('textarea');
    document.body.append(box);
    box.value = 'draft';
    box.focus();
    fireEvent.keyDown(box, { key: 'ArrowLeft', ctrlKey: true });
    expect(screen.getByRole('button', { name: 'Hide sidebar' })).toBeInTheDocument();
    box.value = '';
    fireEvent.keyDown(box, { key: 'ArrowLeft', ctrlKey: true });
    expect(screen.getByRole('button', { name: 'Show sidebar' })).toBeInTheDocument();
    box.remove();
  });

  it('shows only the no-access state once the space is gone, with a way back', async () => {
    const { router, user } = renderShell({ gone: true });
    expect(screen.getByText('You no longer have access')).toBeInTheDocument();
    expect(screen.queryByRole('navigation', { name: 'Your spaces' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Go to your spaces' }));
    expect(router.state.location.pathname + router.state.location.search).toBe('/?choose=1');
  });
});
