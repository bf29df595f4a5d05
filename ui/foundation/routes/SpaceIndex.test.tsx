import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { fakeSpaceContext } from '../space/fakeSpaceContext';
import { SpaceContext, type SpaceContextValue } from '../space/SpaceContext';
import type { Channel } from '../space/types';
import { SpaceIndex } from './SpaceIndex';

const general: Channel = {
  id: 'c-general',
  name: 'general',
  kind: 'public',
  hub_id: 'h1',
  topic: null,
  is_member: true,
  hidden: false,
  unread_count: 0,
  last_message_at: null,
  sort_position: null,
  created_by: 'u1',
};

function renderIndex(overrides: Partial<SpaceContextValue>) {
  const value = fakeSpaceContext({ refresh: vi.fn(async () => {}), ...overrides });
  const router = createMemoryRouter(
    [
      { path: '/s/:spaceId', element: <SpaceIndex /> },
      { path: '/s/:spaceId/c/:channelId', element: <p>channel</p> },
    ],
    { initialEntries: ['/s/s1'] },
  );
  render(
    <SpaceContext.Provider value={value}>
      <RouterProvider router={router} />
    </SpaceContext.Provider>,
  );
  return { router, value };
}

describe('SpaceIndex', () => {
  it('shows a spinner labelled "Loading channels" while the space loads', () => {
    renderIndex({ loading: true });
    expect(screen.getByRole('status', { name: 'Loading channels' })).toBeInTheDocument();
  });

  it('replaces the address with the picked channel', () => {
    localStorage.setItem('last-channel:s1', 'deleted');
    const { router } = renderIndex({ channels: [general] });
    expect(router.state.location.pathname).toBe('/s/s1/c/c-general');
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it('shows the error with "Retry" above "No channels yet" when nothing can be opened', async () => {
    const { value } = renderIndex({
      error: "Can't reach Banterly. Check your connection and try again.",
    });
    expect(screen.getByRole('alert')).toHaveTextContent("Can't reach Banterly.");
    expect(screen.getByText('No channels yet')).toBeInTheDocument();
    expect(screen.getByText('Start one from the + menu in the sidebar.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(value.refresh).toHaveBeenCalled();
  });
});
