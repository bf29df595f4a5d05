import type { Session } from '@supabase/supabase-js';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { RpcClient } from '../../foundation/chat/endpoints/search';
import type { SearchHit } from '../../foundation/chat/records';
import { AuthContext, type AuthState } from '../../foundation/session/AuthContext';
import { fakeSpaceContext } from '../../foundation/space/fakeSpaceContext';
import { SpaceContext } from '../../foundation/space/SpaceContext';
import type { Channel } from '../../foundation/space/types';
import { SearchScreen } from './SearchScreen';

const general = { id: 'c1', name: 'general', kind: 'public', last_message_at: null } as Channel;

function hits(count: number, prefix = 'm'): SearchHit[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `${prefix}${i}`,
    conversation_id: 'c1',
    user_id: 'ann',
    created_at: '2026-03-05T15:05:00Z',
    matched_files: i === 0 ? ['budget.xlsx'] : [],
    highlighted: `the \uE000budget\uE001 ${prefix}${i}`,
    next_cursor: `${prefix}-k${i}`,
  }));
}

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname}</p>;
}

function renderScreen(q: string, answers: SearchHit[][]) {
  const rpc: RpcClient = {
    rpc: vi.fn(() => Promise.resolve({ data: answers.shift() ?? [], error: null })),
  };
  const value = fakeSpaceContext({
    channels: [general],
    members: [
      {
        user: { id: 'me', full_name: 'Cara Diaz', email: 'cara@example.com', avatar_url: null },
        role: 'member',
      },
      {
        user: { id: 'ann', full_name: 'Ann Lee', email: 'ann@example.com', avatar_url: null },
        role: 'member',
      },
    ],
  });
  const auth = { session: { user: { id: 'me' } } as unknown as Session } as AuthState;
  const router = createMemoryRouter(
    [
      { path: '/s/:spaceId/search', element: <SearchScreen rpc={rpc} /> },
      { path: '*', element: <Where /> },
    ],
    { initialEntries: [`/s/s1/search?q=${encodeURIComponent(q)}`] },
  );
  render(
    <AuthContext.Provider value={auth}>
      <SpaceContext.Provider value={value}>
        <RouterProvider router={router} />
      </SpaceContext.Provider>
    </AuthContext.Provider>,
  );
  return { rpc, user: userEvent.setup() };
}

// Role queries over dialogs and long lists are slow in jsdom on a busy machine.
describe('SearchScreen', { timeout: 20000 }, () => {
  it('shows hits with their place, sender, matched files and highlights, and pages on request', async () => {
    const { rpc, user } = renderScreen('budget', [hits(50), hits(1, 'late')]);
    const list = await screen.findByRole('list', { name: 'Messages found' });
    expect(list.querySelectorAll('li')).toHaveLength(50);
    const first = list.querySelector('button')!;
    expect(first).toHaveTextContent('#general');
    expect(first).toHaveTextContent(/^#generalAnn Lee, Mar 5, 2026 at/);
    expect(within(first).getByText('budget.xlsx').tagName).toBe('MARK');
    expect(within(first).getByText('budget').tagName).toBe('MARK');
    await user.click(screen.getByRole('button', { name: 'Show more results' }));
    await waitFor(() => expect(list.querySelectorAll('li')).toHaveLength(51));
    expect(screen.queryByRole('button', { name: 'Show more results' })).toBeNull();
    expect(rpc.rpc).toHaveBeenLastCalledWith(
      'search_messages',
      expect.objectContaining({ p_query: 'budget', p_cursor: 'm-k49' }),
    );
    await user.click(first);
    expect(screen.getByTestId('where')).toHaveTextContent('/s/s1/thread/m0');
  });

  it('narrows by the chips, and a typed filter wins over a chip', async () => {
    const { rpc, user } = renderScreen('plan from:me', [[], [], []]);
    expect(
      await screen.findByText('No messages match "plan from:me"', undefined, { timeout: 5000 }),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Anyone' }));
    await user.click(
      within(screen.getByRole('dialog', { name: 'Sender' })).getByRole('radio', {
        name: /Ann Lee/,
      }),
    );
    expect(screen.getByRole('button', { name: 'From Ann Lee' })).toBeInTheDocument();
    // Changes within the debounce make one search: let the sender's search go first.
    await waitFor(() => expect(rpc.rpc).toHaveBeenCalledTimes(2), { timeout: 5000 });
    await user.click(screen.getByRole('button', { name: 'Any conversation' }));
    await user.click(screen.getByRole('radio', { name: '#general' }));
    await waitFor(() => expect(rpc.rpc).toHaveBeenCalledTimes(3), { timeout: 5000 });
    expect(rpc.rpc).toHaveBeenLastCalledWith(
      'search_messages',
      expect.objectContaining({ p_query: 'plan', p_sender_id: 'me', p_conversation_id: 'c1' }),
    );
  });

  it('shows a filter error and sends nothing for a date that does not exist', async () => {
    const { rpc } = renderScreen('notes after:2026-02-30', []);
    expect(await screen.findByRole('alert')).toHaveTextContent('Use a date like after:2026-01-31.');
    expect(screen.getByText('Find any message')).toBeInTheDocument();
    expect(rpc.rpc).not.toHaveBeenCalled();
  });

  it('checks the date sheet fields before they can be used', async () => {
    const { user } = renderScreen('x', []);
    await user.click(screen.getByRole('button', { name: 'Any time' }));
    const sheet = screen.getByRole('dialog', { name: 'When' });
    const use = within(sheet).getByRole('button', { name: 'Use these dates' });
    expect(use).toBeDisabled();
    await user.type(within(sheet).getByRole('textbox', { name: 'From' }), '2026-03-31');
    await user.type(within(sheet).getByRole('textbox', { name: 'To' }), '2026-03-01');
    expect(within(sheet).getByRole('alert')).toHaveTextContent(
      'The start date comes after the end date.',
    );
    expect(use).toBeDisabled();
    await user.clear(within(sheet).getByRole('textbox', { name: 'To' }));
    await user.click(use);
    expect(screen.getByRole('button', { name: 'From 2026-03-31' })).toBeInTheDocument();
  });
});
