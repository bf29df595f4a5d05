import type { Session } from '@supabase/supabase-js';
import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatApi } from '../chat/ChatApi';
import { ChatError } from '../chat/ChatError';
import { FakeBackend } from '../realtime/fakeBackend';
import { RealtimeFeed } from '../realtime/RealtimeFeed';
import { SessionContext } from '../session/SessionContext';
import { SnapshotCache, snapshotKeys } from './SnapshotCache';
import { SpaceProvider } from './SpaceProvider';
import type { Channel, SpaceSnapshot } from './types';
import { useSpace } from './useSpace';

const channel = (id: string, fields: Partial<Channel> = {}): Channel => ({
  id,
  name: id,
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
});

const space = {
  id: 's1',
  name: 'Compilers',
  color: 'teal' as const,
  icon_url: null,
  invite_code: null,
  share_url: null,
  storage_bytes: 0,
};
const member = (id: string) => ({
  user: { id, full_name: id, email: null, avatar_url: null },
  role: 'member' as const,
});

/** A chat service answering with `channels`, counting the space loads. */
function fakeApi(channels: () => Channel[] | Error) {
  const loads = { count: 0 };
  const api = {
    get: async (path: string) => {
      if (path === '/spaces') {
        loads.count += 1;
        return { spaces: [{ space, role: 'member' }] };
      }
      if (path.endsWith('/channels')) {
        const answer = channels();
        if (answer instanceof Error) throw answer;
        return { channels: answer };
      }
      if (path.endsWith('/members')) return { members: [member('me'), member('bo')] };
      if (path.endsWith('/hubs')) return { hubs: [] };
      return { unreadCount: 0 };
    },
  } as unknown as ChatApi;
  return { api, loads };
}

function Probe() {
  const s = useSpace();
  return (
    <p data-testid="probe">
      {JSON.stringify({
        loading: s.loading,
        gone: s.gone,
        error: s.error,
        bell: s.unreadNotifications,
        channels: s.channels.map((c) => `${c.id}:${c.unread_count}:${c.mention_count ?? 0}`),
      })}
    </p>
  );
}

const probe = () => JSON.parse(screen.getByTestId('probe').textContent ?? '{}');

function mount(api: ChatApi, cache = new SnapshotCache(null)) {
  const backend = new FakeBackend();
  const feed = new RealtimeFeed(backend);
  const session = { user: { id: 'me' } } as unknown as Session;
  render(
    <SessionContext.Provider value={{ session, loading: false }}>
      <SpaceProvider spaceId="s1" api={api} cache={cache} feed={feed}>
        <Probe />
      </SpaceProvider>
    </SessionContext.Provider>,
  );
  const topic = (name: string) => backend.created.filter((c) => c.topic === name).at(-1)!;
  return { backend, feed, topic };
}

const flush = () => act(async () => {});

afterEach(() => vi.useRealTimers());

describe('SpaceProvider', () => {
  it('paints a cached snapshot at once, then replaces it with fresh data and caches it', async () => {
    const cache = new SnapshotCache(null);
    const cached: SpaceSnapshot = {
      spaces: [{ ...space, role: 'member' }],
      hubs: [],
      channels: [channel('old')],
      members: [],
      unreadNotifications: 4,
    };
    cache.write(snapshotKeys.space('me', 's1'), cached);
    const { api } = fakeApi(() => [channel('fresh')]);
    mount(api, cache);
    expect(probe()).toMatchObject({ loading: false, channels: ['old:0:0'], bell: 4 });
    await flush();
    expect(probe()).toMatchObject({ loading: false, channels: ['fresh:0:0'], bell: 0 });
    const written = cache.readNow(snapshotKeys.space('me', 's1'), (v): v is SpaceSnapshot => !!v);
    expect(written?.channels.map((c) => c.id)).toEqual(['fresh']);
  });

  it("paints the last user's cache before the session is read and asks the service only after", async () => {
    const cache = new SnapshotCache(null);
    cache.write(snapshotKeys.space('me', 's1'), {
      spaces: [{ ...space, role: 'member' }],
      hubs: [],
      channels: [channel('old')],
      members: [],
      unreadNotifications: 1,
    } satisfies SpaceSnapshot);
    const { api, loads } = fakeApi(() => [channel('fresh')]);
    const backend = new FakeBackend();
    const feed = new RealtimeFeed(backend);
    const tree = (value: { session: Session | null; loading: boolean; cachedUserId?: string }) => (
      <SessionContext.Provider value={value}>
        <SpaceProvider spaceId="s1" api={api} cache={cache} feed={feed}>
          <Probe />
        </SpaceProvider>
      </SessionContext.Provider>
    );
    const view = render(tree({ session: null, loading: true, cachedUserId: 'me' }));
    await flush();
    expect(probe()).toMatchObject({ channels: ['old:0:0'], bell: 1 });
    expect(loads.count).toBe(0);
    expect(backend.created).toEqual([]);
    view.rerender(tree({ session: { user: { id: 'me' } } as unknown as Session, loading: false }));
    await flush();
    expect(loads.count).toBe(1);
    expect(probe()).toMatchObject({ channels: ['fresh:0:0'], bell: 0 });
  });

  it('loads without a cache and keeps stale data with the error on a failed reload', async () => {
    let answer: Channel[] | Error = [channel('general')];
    const { api } = fakeApi(() => answer);
    mount(api);
    expect(probe().loading).toBe(true);
    await flush();
    expect(probe()).toMatchObject({ loading: false, channels: ['general:0:0'] });
    answer = new ChatError(0, 'offline');
    await act(async () => {
      document.dispatchEvent(new Event('visibilitychange'));
    });
    expect(probe()).toMatchObject({ error: 'offline', channels: ['general:0:0'] });
  });

  it('marks the space gone when a load answers 404', async () => {
    const { api } = fakeApi(() => new ChatError(404, 'Not found'));
    mount(api);
    await flush();
    expect(probe()).toMatchObject({ gone: true, loading: false });
  });

  it('applies events from the user topic and debounces the reloads they ask for', async () => {
    vi.useFakeTimers();
    const { api, loads } = fakeApi(() => [channel('general'), channel('random')]);
    const { topic } = mount(api);
    await flush();
    const user = topic('user:me');
    const before = loads.count;
    act(() => {
      user.send('activity', { channel_id: 'general', user_id: 'bo', created_at: 'now' });
      user.send('notification', { channel_id: 'random', kind: 'mention' });
    });
    expect(probe()).toMatchObject({ channels: ['general:1:0', 'random:0:1'], bell: 1 });
    // Another window of the person read notifications: the service's count wins.
    act(() => user.send('notification.read', { unreadCount: 0 }));
    expect(probe()).toMatchObject({ bell: 0 });
    act(() => user.send('notification.read', { unreadCount: 'many' }));
    expect(probe()).toMatchObject({ bell: 0 });
    act(() => {
      user.send('structure');
      user.send('structure');
    });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(399);
    });
    expect(loads.count).toBe(before);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1);
    });
    expect(loads.count).toBe(before + 1);
  });

  it('shows gone at once on a removal from this space and ignores one from another space', async () => {
    const { api } = fakeApi(() => [channel('general')]);
    const { topic } = mount(api);
    await flush();
    act(() => topic('user:me').send('membership.removed', { space_id: 's2', scope: 'space' }));
    expect(probe().gone).toBe(false);
    act(() => topic('user:me').send('membership.removed', { space_id: 's1', scope: 'space' }));
    expect(probe().gone).toBe(true);
  });
});

describe('useSpace', () => {
  it('fails outside a SpaceProvider', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useSpace must be used inside SpaceProvider');
  });
});
