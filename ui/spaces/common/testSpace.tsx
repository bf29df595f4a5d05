import type { Session } from '@supabase/supabase-js';
import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { vi } from 'vitest';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { AuthContext, type AuthState } from '../../foundation/session/AuthContext';
import { fakeSpaceContext } from '../../foundation/space/fakeSpaceContext';
import { SpaceContext, type SpaceContextValue } from '../../foundation/space/SpaceContext';
import type { Role, SpaceMember } from '../../foundation/space/types';

/** A member of the test space. */
export function aMember(id: string, fullName: string | null, role: Role, email?: string) {
  return {
    user: { id, full_name: fullName, email: email ?? `${id}@example.com`, avatar_url: null },
    role,
  } satisfies SpaceMember;
}

/** A fake chat service whose calls are spies; by default every call answers `{}`. */
export function fakeApi() {
  const api = {
    get: vi.fn(async (_path: string): Promise<unknown> => ({})),
    post: vi.fn(async (_path: string, _body?: object): Promise<unknown> => ({})),
  };
  return { api, asApi: api as unknown as ChatApi };
}

/** Shows the current address, so tests can read where a screen went. */
function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname}</output>;
}

/**
 * Renders a space screen at `path` (matched by `pattern`) for the signed-in person "me", with a
 * fake space context; resolves the user-event driver and the context used.
 */
export function renderInSpace(
  screen: ReactNode,
  options: { space?: Partial<SpaceContextValue>; path?: string; pattern?: string } = {},
) {
  const space = fakeSpaceContext({ refresh: vi.fn(async () => {}), ...options.space });
  const auth = {
    session: { user: { id: 'me', email: 'me@example.com' } } as Session,
    currentUser: null,
    isAdmin: false,
    isAnonymous: false,
    loading: false,
    refresh: async () => null,
  } satisfies AuthState;
  const path = options.path ?? '/s/s1/screen';
  const view = render(
    <MemoryRouter initialEntries={['/s/s1', path]} initialIndex={1}>
      <AuthContext.Provider value={auth}>
        <SpaceContext.Provider value={space}>
          <Routes>
            <Route path={options.pattern ?? path} element={screen} />
            <Route path="*" element={null} />
          </Routes>
          <Where />
        </SpaceContext.Provider>
      </AuthContext.Provider>
    </MemoryRouter>,
  );
  const rerender = (next: Partial<SpaceContextValue>) =>
    view.rerender(
      <MemoryRouter initialEntries={['/s/s1', path]} initialIndex={1}>
        <AuthContext.Provider value={auth}>
          <SpaceContext.Provider value={{ ...space, ...next }}>
            <Routes>
              <Route path={options.pattern ?? path} element={screen} />
              <Route path="*" element={null} />
            </Routes>
            <Where />
          </SpaceContext.Provider>
        </AuthContext.Provider>
      </MemoryRouter>,
    );
  return { user: userEvent.setup(), space, rerender };
}
