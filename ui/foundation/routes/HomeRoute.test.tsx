import type { Session } from '@supabase/supabase-js';
import { render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { MemoryRouter, Route, Routes, useParams } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SessionContext } from '../session/SessionContext';
import { sharedSnapshotCache } from '../space/SnapshotCache';
import { HomeRoute } from './HomeRoute';

vi.mock('../spaces/SpacesScreen', () => ({ SpacesScreen: () => <h1>Spaces</h1> }));

function Space() {
  return <h1>Space {useParams().spaceId}</h1>;
}

function renderHome(address: string) {
  const session = { user: { id: 'u1' } } as Session;
  return render(
    <SessionContext.Provider value={{ session, loading: false }}>
      <MemoryRouter initialEntries={[address]}>
        <Suspense fallback={null}>
          <Routes>
            <Route path="/" element={<HomeRoute />} />
            <Route path="/s/:spaceId" element={<Space />} />
            <Route path="/s/:spaceId/c/:channelId" element={<Channel />} />
          </Routes>
        </Suspense>
      </MemoryRouter>
    </SessionContext.Provider>,
  );
}

function Channel() {
  const { spaceId, channelId } = useParams();
  return (
    <h1>
      Channel {channelId} of {spaceId}
    </h1>
  );
}

const list = [
  { id: 's1', name: 'One', color: 'ocean', role: 'owner' },
  { id: 's2', name: 'Two', color: 'rust', role: 'member' },
];

afterEach(() => {
  sharedSnapshotCache().clear();
  localStorage.clear();
});

describe('HomeRoute', () => {
  it.each([
    ['the remembered space the cache lists', list, 's2', '/', 'Space s2'],
    ['the first cached space when the remembered one is gone', list, 'gone', '/', 'Space s1'],
    ['the spaces screen when asked to choose', list, 's2', '/?choose=1', 'Spaces'],
    ['the spaces screen without a cached list', null, 's2', '/', 'Spaces'],
    ['the spaces screen with no cached space', [], null, '/', 'Spaces'],
  ])('opens %s', async (_, cached, remembered, address, heading) => {
    if (cached) localStorage.setItem('snapshot:spaces-u1', JSON.stringify(cached));
    if (remembered) localStorage.setItem('last-space', remembered);
    renderHome(address);
    expect(await screen.findByRole('heading', {}, { timeout: 10000 })).toHaveTextContent(heading);
  });

  it('opens the channel of the cached space at once', async () => {
    const general = {
      id: 'c1',
      name: 'general',
      kind: 'public',
      hub_id: null,
      topic: null,
      is_member: true,
      hidden: false,
      unread_count: 0,
      last_message_at: null,
      sort_position: null,
      created_by: 'u1',
    };
    const snapshot = {
      spaces: list,
      hubs: [],
      channels: [general],
      members: [],
      unreadNotifications: 0,
    };
    localStorage.setItem('snapshot:spaces-u1', JSON.stringify(list));
    localStorage.setItem('snapshot:space-u1-s2', JSON.stringify(snapshot));
    localStorage.setItem('last-space', 's2');
    renderHome('/');
    expect(await screen.findByRole('heading', {}, { timeout: 10000 })).toHaveTextContent(
      'Channel c1 of s2',
    );
  });
});
