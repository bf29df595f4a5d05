import type { Session } from '@supabase/supabase-js';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { ChatApi } from '../chat/ChatApi';
import { ChatError } from '../chat/ChatError';
import { pageConnection } from '../connection/pageConnection';
import { AuthContext, type AuthState } from '../session/AuthContext';
import { fakeSpaceContext } from '../space/fakeSpaceContext';
import { SpaceContext } from '../space/SpaceContext';
import { YouPage } from './YouPage';

// jsdom cannot decode images; the routine itself is tested on its own.
vi.mock('./makeSquarePicture', async (original) => ({
  ...(await original<typeof import('./makeSquarePicture')>()),
  makeSquarePicture: async () => 'data:image/jpeg;base64,AA',
}));

const offline = new ChatError(0, "Can't reach Banterly. Check your connection and try again.");

function renderPage(
  post: (path: string, body?: unknown) => Promise<unknown>,
  get?: () => Promise<unknown>,
) {
  const api = {
    get: vi.fn(
      get ??
        (async () => ({
          preferences: { email_dms: true, email_mentions: false, digest: 'daily' },
        })),
    ),
    post: vi.fn(post),
  };
  const signOut = vi.fn(async () => {});
  const auth = {
    session: { user: { id: 'me', email: 'ada@example.com' } } as Session,
    currentUser: null,
    isAdmin: false,
    isAnonymous: false,
    loading: false,
    refresh: async () => null,
  } satisfies AuthState;
  const space = fakeSpaceContext({
    members: [
      {
        user: { id: 'me', full_name: 'Ada Byron', email: 'ada@example.com', avatar_url: null },
        role: 'owner',
      },
    ],
  });
  render(
    <MemoryRouter>
      <AuthContext.Provider value={auth}>
        <SpaceContext.Provider value={space}>
          <YouPage api={api as unknown as ChatApi} signOut={signOut} />
        </SpaceContext.Provider>
      </AuthContext.Provider>
    </MemoryRouter>,
  );
  return { api, signOut, user: userEvent.setup() };
}

describe('YouPage', () => {
  it('shows who is signed in and the quoted deletion note', () => {
    renderPage(async () => null);
    expect(screen.getByText('Ada Byron')).toBeInTheDocument();
    expect(screen.getByText('ada@example.com')).toBeInTheDocument();
    expect(
      screen.getByText(
        `Your messages stay, shown as from "Deleted user". If you're the only owner of a space, hand it to someone else first.`,
      ),
    ).toBeInTheDocument();
  });

  it('sends one key per flip and rolls the switch back with the error when the service is unreachable', async () => {
    const { api, user } = renderPage(async () => Promise.reject(offline));
    const digest = await screen.findByRole('switch', { name: 'Daily digest' });
    expect(digest).toHaveAttribute('aria-checked', 'true');
    await user.click(digest);
    expect(api.post).toHaveBeenCalledWith('/me/notification-preferences', { digest: 'off' });
    expect(await screen.findByRole('alert')).toHaveTextContent("Can't reach Banterly.");
    expect(digest).toHaveAttribute('aria-checked', 'true');
    expect(within(screen.getByRole('alert')).queryByRole('button')).toBeNull();
  });

  it('shows a failed preferences load with "Retry"', async () => {
    let fail = true;
    const { user } = renderPage(
      async () => null,
      async () => {
        if (fail) throw offline;
        return { preferences: { email_dms: false, email_mentions: true, digest: 'off' } };
      },
    );
    expect(await screen.findByRole('alert')).toHaveTextContent("Can't reach Banterly.");
    fail = false;
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('switch', { name: 'Email me about mentions' })).toHaveAttribute(
      'aria-checked',
      'true',
    );
  });

  it('loads the preferences by itself once the connection returns', async () => {
    let fail = true;
    renderPage(
      async () => null,
      async () => {
        if (fail) throw offline;
        return { preferences: { email_dms: false, email_mentions: true, digest: 'off' } };
      },
    );
    expect(await screen.findByRole('alert')).toHaveTextContent("Can't reach Banterly.");
    fail = false;
    act(() => {
      pageConnection.report('unreachable');
      pageConnection.report('reached');
      pageConnection.report('settled');
    });
    expect(await screen.findByRole('switch', { name: 'Email me about mentions' })).toHaveAttribute(
      'aria-checked',
      'true',
    );
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('deletes the account, then signs out of this device only', async () => {
    const { api, signOut, user } = renderPage(async () => null);
    await user.click(screen.getByRole('button', { name: 'Delete account' }));
    expect(screen.getByRole('dialog', { name: 'Delete your account?' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Delete my account' }));
    expect(api.post).toHaveBeenCalledWith('/account/delete');
    expect(signOut).toHaveBeenCalledWith({ scope: 'local' });
  });

  it('keeps the confirmation open with the error when deletion fails', async () => {
    const { signOut, user } = renderPage(async (path) =>
      path === '/account/delete'
        ? Promise.reject(new ChatError(409, 'Hand over your spaces first.'))
        : null,
    );
    await user.click(screen.getByRole('button', { name: 'Delete account' }));
    await user.click(screen.getByRole('button', { name: 'Delete my account' }));
    const dialog = screen.getByRole('dialog');
    expect(await within(dialog).findByRole('alert')).toHaveTextContent(
      'Hand over your spaces first.',
    );
    expect(signOut).not.toHaveBeenCalled();
  });

  it('uploads the same chosen file twice in a row', async () => {
    const { api, user } = renderPage(async () => null);
    const input = screen.getByLabelText('Change your picture', { selector: 'input' });
    const file = new File(['x'], 'me.png', { type: 'image/png' });
    await user.upload(input, file);
    await user.upload(input, file);
    const uploads = api.post.mock.calls.filter(([path]) => path === '/profile/avatar');
    expect(uploads).toEqual([
      ['/profile/avatar', { dataUrl: 'data:image/jpeg;base64,AA' }],
      ['/profile/avatar', { dataUrl: 'data:image/jpeg;base64,AA' }],
    ]);
  });
});
