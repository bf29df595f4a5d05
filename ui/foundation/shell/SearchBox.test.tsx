import type { Session } from '@supabase/supabase-js';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { ChatApi } from '../chat/ChatApi';
import { ChatError } from '../chat/ChatError';
import { AuthContext, type AuthState } from '../session/AuthContext';
import { fakeSpaceContext } from '../space/fakeSpaceContext';
import { SpaceContext } from '../space/SpaceContext';
import type { Channel } from '../space/types';
import { SearchBox } from './SearchBox';

function channel(id: string, name: string | null, fields: Partial<Channel> = {}): Channel {
  return {
    id,
    name,
    kind: 'public',
    hub_id: 'h1',
    topic: null,
    is_member: true,
    hidden: false,
    unread_count: 0,
    last_message_at: null,
    sort_position: null,
    created_by: 'u1',
    ...fields,
  };
}

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname + location.search}</p>;
}

function renderBox(at: string, post: ChatApi['post'] = vi.fn()) {
  const refresh = vi.fn(async () => {});
  const value = fakeSpaceContext({
    hubs: [
      { id: 'h1', name: 'Engineering', visibility: 'public', description: null, created_by: 'u1' },
    ],
    channels: [
      channel('c-gen', 'general'),
      channel('c-priv', 'secret-plans', { kind: 'private' }),
      channel('d-bo', null, { kind: 'dm', dm_user_id: 'bo', dm_user_name: 'Bo Lind' }),
    ],
    members: [
      {
        user: { id: 'me', full_name: 'Ada', email: 'ada@example.com', avatar_url: null },
        role: 'member',
      },
      {
        user: { id: 'bo', full_name: 'Bo Lind', email: 'bo@example.com', avatar_url: null },
        role: 'member',
      },
      {
        user: { id: 'gus', full_name: 'Gus Grey', email: 'gus@example.com', avatar_url: null },
        role: 'member',
      },
    ],
    refresh,
  });
  const auth = { session: { user: { id: 'me' } } as unknown as Session } as AuthState;
  const api = { get: vi.fn(), post } as unknown as ChatApi;
  const router = createMemoryRouter(
    [
      {
        path: '*',
        element: (
          <>
            <SearchBox api={api} />
            <Where />
          </>
        ),
      },
    ],
    { initialEntries: [at] },
  );
  render(
    <AuthContext.Provider value={auth}>
      <SpaceContext.Provider value={value}>
        <RouterProvider router={router} />
      </SpaceContext.Provider>
    </AuthContext.Provider>,
  );
  const box = screen.getByRole('combobox', { name: 'Search messages, channels and people' });
  return { box, user: userEvent.setup(), router, refresh };
}

const where = () => screen.getByTestId('where').textContent;
const options = () =>
  within(screen.getByRole('listbox', { hidden: true }))
    .queryAllByRole('option')
    .map((o) => o.textContent);

describe('SearchBox', () => {
  it('offers quick matches with their hints and a message search, and Enter opens the best match', async () => {
    const { box, user } = renderBox('/s/s1/c/c-gen');
    await user.type(box, 'GEN');
    expect(options()).toEqual(['#generalEngineering', 'Search messages for "GEN"']);
    expect(box).toHaveAttribute('aria-activedescendant', 'top-search-option-0');
    await user.keyboard('{Enter}');
    expect(where()).toBe('/s/s1/c/c-gen');
    expect(box).toHaveValue('');
    expect(box).not.toHaveFocus();
  });

  it('lists a person with a conversation only as it, and others as people to talk to', async () => {
    const { box, user } = renderBox('/s/s1/c/c-gen');
    await user.type(box, 'bo');
    expect(options()).toEqual(['Bo LindDirect message', 'Search messages for "bo"']);
    await user.clear(box);
    await user.type(box, 'gus');
    expect(options()).toEqual(['Gus GreyStart a conversation', 'Search messages for "gus"']);
  });

  it('goes to the search screen when nothing matches, and wraps the highlight with the arrows', async () => {
    const { box, user } = renderBox('/s/s1/c/c-gen?x=1');
    await user.type(box, 'zz top');
    expect(options()).toEqual(['Search messages for "zz top"']);
    await user.keyboard('{ArrowUp}{ArrowDown}');
    await user.keyboard('{Enter}');
    expect(where()).toBe('/s/s1/search?q=zz%20top');
  });

  it('on the search screen highlights nothing at first, follows "q" and writes it back', async () => {
    const { box, user, router } = renderBox('/s/s1/search?q=plans&in=1');
    expect(box).toHaveValue('plans');
    await user.click(box);
    expect(options()).toEqual(['#secret-plansEngineering']);
    expect(box).not.toHaveAttribute('aria-activedescendant');
    await user.type(box, ' q3');
    await waitFor(() => expect(where()).toBe('/s/s1/search?q=plans+q3&in=1'));
    await user.keyboard('{Enter}');
    expect(where()).toBe('/s/s1/search?q=plans+q3&in=1');
    await user.clear(box);
    await user.type(box, 'secret');
    await user.keyboard('{ArrowDown}{Enter}');
    expect(where()).toBe('/s/s1/c/c-priv');
    await router.navigate('/s/s1/search?q=later');
    await waitFor(() => expect(box).toHaveValue('later'));
    await router.navigate('/s/s1/c/c-gen');
    await waitFor(() => expect(box).toHaveValue(''));
  });

  it('opens a conversation with a person, and shows a failure at the end of the list', async () => {
    const post = vi
      .fn()
      .mockRejectedValueOnce(new ChatError(403, 'Guests cannot start conversations.'))
      .mockResolvedValueOnce({ channel: { id: 'd-gus' } });
    const { box, user, refresh } = renderBox('/s/s1/c/c-gen', post);
    await user.type(box, 'gus{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Guests cannot start conversations.',
    );
    expect(box).toHaveValue('gus');
    await user.keyboard('{Enter}');
    await waitFor(() => expect(where()).toBe('/s/s1/c/d-gus'));
    expect(post).toHaveBeenLastCalledWith('/spaces/s1/dms', { userId: 'gus' });
    expect(refresh).toHaveBeenCalled();
  });

  it('closes the list with Escape, then empties the box', async () => {
    const { box, user } = renderBox('/s/s1/c/c-gen');
    await user.type(box, 'gen');
    expect(box).toHaveAttribute('aria-expanded', 'true');
    await user.keyboard('{Escape}');
    expect(box).toHaveAttribute('aria-expanded', 'false');
    expect(box).toHaveValue('gen');
    await user.keyboard('{Escape}');
    expect(box).toHaveValue('');
  });
});
