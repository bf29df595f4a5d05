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

  // The preferences arrive after the page shows; the buttons under them must not move then.
  describe('while the preferences load', () => {
    /** The buttons and the switch rows' place, in the order they appear on the page. */
    function pageOrder() {
      const signOut = screen.getByRole('button', { name: 'Sign out' });
      const placeholder = document.querySelector('[data-placeholder]');
      const switches = screen.queryAllByRole('switch');
      return { signOut, placeholder, switches };
    }
    const follows = (first: Element, second: Element) =>
      Boolean(first.compareDocumentPosition(second) & Node.DOCUMENT_POSITION_FOLLOWING);

    it.each([
      ['the answer', false],
      ['a failure', true],
    ])('holds the place of every switch row until %s arrives', async (_, fails) => {
      let answer: (value: unknown) => void = () => {};
      let refuse: (error: unknown) => void = () => {};
      renderPage(
        async () => null,
        () =>
          new Promise((resolve, reject) => {
            answer = resolve;
            refuse = reject;
          }),
      );
      const before = pageOrder();
      expect(screen.getByRole('status', { name: 'Loading preferences' })).toBeInTheDocument();
      expect(before.switches).toHaveLength(0);
      // One hidden row per switch, each with its label and hint, so it is exactly as tall.
      const rows = [...before.placeholder!.children];
      expect(rows.map((row) => row.textContent)).toEqual([
        "Email me about direct messagesOnly if you haven't seen them after a few minutes.",
        'Email me about mentions',
        "Daily digestOne email a day saying what's waiting.",
      ]);
      expect(before.placeholder).toHaveAttribute('aria-hidden', 'true');
      expect(follows(before.placeholder!, before.signOut)).toBe(true);

      await act(async () => {
        if (fails) refuse(offline);
        else answer({ preferences: { email_dms: true, email_mentions: false, digest: 'off' } });
      });
      const after = pageOrder();
      expect(after.signOut).toBe(before.signOut);
      if (fails) {
        // The error and its "Retry" sit in the same held place.
        expect(after.placeholder).toBe(before.placeholder);
        expect(screen.getByRole('alert')).toHaveTextContent("Can't reach Banterly.");
        expect(screen.queryByRole('status', { name: 'Loading preferences' })).toBeNull();
      } else {
        expect(after.placeholder).toBeNull();
        expect(after.switches).toHaveLength(rows.length);
        expect(after.switches.every((row) => follows(row, after.signOut))).toBe(true);
      }
    });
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
