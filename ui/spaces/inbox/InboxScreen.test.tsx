import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import type { NotificationItem } from '../../foundation/chat/records';
import { fakeSpaceContext } from '../../foundation/space/fakeSpaceContext';
import { SpaceContext, type CountUpdate } from '../../foundation/space/SpaceContext';
import { InboxScreen } from './InboxScreen';

function item(id: string, fields: Partial<NotificationItem> = {}): NotificationItem {
  return {
    id,
    kind: 'mention',
    created_at: '2026-03-05T15:05:00Z',
    space_id: 's1',
    space_name: 'Engines',
    space_color: 'ocean',
    channel_id: 'c1',
    channel_name: 'general',
    channel_kind: 'public',
    message_id: `m-${id}`,
    author_name: 'Ann',
    body: `note ${id}`,
    ...fields,
  };
}

function Space({ children, start }: { children: React.ReactNode; start: number }) {
  const [count, setCount] = useState(start);
  const set = (update: CountUpdate) =>
    setCount((c) => (typeof update === 'function' ? update(c) : update));
  return (
    <SpaceContext.Provider
      value={fakeSpaceContext({ unreadNotifications: count, setUnreadNotifications: set })}
    >
      <p data-testid="bell">{count}</p>
      <button type="button" onClick={() => set((c) => c + 1)}>
        A notification arrives
      </button>
      {children}
    </SpaceContext.Provider>
  );
}

function Where() {
  return <p data-testid="where">{useLocation().pathname}</p>;
}

type Call = (path: string, body?: object) => Promise<unknown>;

function renderInbox(get: Call, post: Call = vi.fn(async () => ({})), start = 0) {
  const api = { get, post } as unknown as ChatApi;
  const router = createMemoryRouter(
    [
      { path: '/s/:spaceId/notifications', element: <InboxScreen api={api} /> },
      { path: '*', element: <Where /> },
    ],
    { initialEntries: ['/s/s1/notifications'] },
  );
  render(
    <Space start={start}>
      <RouterProvider router={router} />
    </Space>,
  );
  return { user: userEvent.setup(), router };
}

describe('InboxScreen', { timeout: 20000 }, () => {
  it('lists entries, marks one read as it opens it in its own space, and pages back', async () => {
    const get = vi
      .fn()
      .mockResolvedValueOnce({
        notifications: [
          item('a', { space_id: 's2', space_name: 'Mill', kind: 'dm', author_name: null }),
          item('b'),
        ],
        nextCursor: 'k1',
        unreadCount: 2,
      })
      .mockResolvedValueOnce({
        notifications: [item('c', { read_at: '2026-03-06T00:00:00Z' })],
        nextCursor: null,
        unreadCount: 5,
      });
    const post = vi.fn(async () => ({}));
    const { user } = renderInbox(get, post);
    expect(screen.getByRole('status', { name: 'Loading notifications' })).toBeInTheDocument();
    const other = await screen.findByRole('button', {
      name: 'Unread. Someone sent you a message in Mill. note a',
    });
    expect(screen.getByTestId('bell')).toHaveTextContent('2');
    await user.click(screen.getByRole('button', { name: 'Show older' }));
    expect(
      await screen.findByRole('button', { name: 'Ann mentioned you in #general note c' }),
    ).toBeInTheDocument();
    expect(get).toHaveBeenLastCalledWith('/notifications?cursor=k1');
    await user.click(other);
    expect(post).toHaveBeenCalledWith('/notifications/read', { ids: ['a'] });
    expect(screen.getByTestId('where')).toHaveTextContent('/s/s2/c/c1');
    expect(screen.getByTestId('bell')).toHaveTextContent('1');
  });

  it('marks all read only after the service agrees, and hides the button at a count of 0', async () => {
    const get = vi.fn(async () => ({
      notifications: [item('a')],
      nextCursor: null,
      unreadCount: 1,
    }));
    const post = vi
      .fn()
      .mockRejectedValueOnce(new Error('Try again later.'))
      .mockResolvedValueOnce({});
    const { user } = renderInbox(get, post);
    await user.click(await screen.findByRole('button', { name: 'Mark all as read' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Try again later.');
    expect(screen.getByRole('button', { name: /^Unread\./ })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Mark all as read' }));
    await waitFor(() => expect(screen.getByTestId('bell')).toHaveTextContent('0'));
    expect(screen.queryByRole('button', { name: 'Mark all as read' })).toBeNull();
    expect(
      screen.getByRole('button', { name: 'Ann mentioned you in #general note a' }),
    ).toBeInTheDocument();
    expect(post).toHaveBeenLastCalledWith('/notifications/read', { all: true });
  });

  it('shows "Nothing new" under the banner when the first load fails, and reloads when the count rises', async () => {
    const get = vi
      .fn()
      .mockRejectedValueOnce(new Error('No connection.'))
      .mockResolvedValue({ notifications: [item('new')], nextCursor: null, unreadCount: 1 });
    renderInbox(get);
    expect(await screen.findByRole('alert')).toHaveTextContent('No connection.');
    expect(screen.getByText('Nothing new')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'A notification arrives' }));
    expect(
      await screen.findByRole('button', { name: 'Unread. Ann mentioned you in #general note new' }),
    ).toBeInTheDocument();
    expect(get).toHaveBeenCalledTimes(2);
  });
});
