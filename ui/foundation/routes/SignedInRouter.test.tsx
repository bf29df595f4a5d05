import type { Session } from '@supabase/supabase-js';
import { render, screen } from '@testing-library/react';
import { useParams, type RouteObject } from 'react-router';
import { afterEach, describe, expect, it } from 'vitest';
import { SessionContext } from '../session/SessionContext';
import { sharedSnapshotCache } from '../space/SnapshotCache';
import { SignedInRouter } from './SignedInRouter';

function Place() {
  const { spaceId, channelId } = useParams();
  return <h1>{channelId ? `Channel ${channelId} of ${spaceId}` : `Space ${spaceId}`}</h1>;
}

const routes: RouteObject[] = [
  { path: '/', element: <h1>Home</h1> },
  { path: '/s/:spaceId', element: <Place /> },
  { path: '/s/:spaceId/c/:channelId', element: <Place /> },
];

const spaces = [{ id: 's2', name: 'Two', color: 'rust', role: 'member' }];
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

function renderRouter() {
  const session = { user: { id: 'u1' } } as Session;
  return render(
    <SessionContext.Provider value={{ session, loading: false }}>
      <SignedInRouter routes={routes} />
    </SessionContext.Provider>,
  );
}

afterEach(() => {
  sharedSnapshotCache().clear();
  localStorage.clear();
  window.location.hash = '';
});

describe('SignedInRouter', () => {
  it.each([
    ['the cached last channel for the page root', '', 'Channel c1 of s2', '#/s/s2/c/c1'],
    ['an address given at start', '#/s/s9', 'Space s9', '#/s/s9'],
  ])('opens %s in its first render', (_, hash, heading, address) => {
    localStorage.setItem('snapshot:spaces-u1', JSON.stringify(spaces));
    localStorage.setItem(
      'snapshot:space-u1-s2',
      JSON.stringify({
        spaces,
        hubs: [],
        channels: [general],
        members: [],
        unreadNotifications: 0,
      }),
    );
    window.location.hash = hash;
    renderRouter();
    expect(screen.getByRole('heading')).toHaveTextContent(heading);
    expect(window.location.hash).toBe(address);
  });

  it('opens the page root without a cache', () => {
    renderRouter();
    expect(screen.getByRole('heading')).toHaveTextContent('Home');
  });
});
