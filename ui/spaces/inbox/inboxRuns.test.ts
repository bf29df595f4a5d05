import { describe, expect, it, vi } from 'vitest';
import type { NotificationPage } from '../../foundation/chat/endpoints/notifications';
import type { NotificationItem } from '../../foundation/chat/records';
import type { CountUpdate } from '../../foundation/space/SpaceContext';
import { InboxRuns, type InboxCalls } from './inboxRuns';

function entry(id: string, read = false): NotificationItem {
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
    body: 'hi',
    ...(read && { read_at: '2026-03-05T16:00:00Z' }),
  };
}

function page(ids: string[], nextCursor: string | null, unreadCount = 0): NotificationPage {
  return { notifications: ids.map((id) => entry(id)), nextCursor, unreadCount };
}

/** Inbox calls whose answers the test releases by hand. */
function setup() {
  const lists: {
    cursor: string | null | undefined;
    resolve: (p: NotificationPage) => void;
    reject: (e: unknown) => void;
  }[] = [];
  const calls: InboxCalls = {
    list: (cursor) => new Promise((resolve, reject) => lists.push({ cursor, resolve, reject })),
    markRead: vi.fn(() => Promise.resolve()),
  };
  let count = 3;
  const setCount = (update: CountUpdate) => {
    count = typeof update === 'function' ? update(count) : update;
  };
  const inbox = new InboxRuns({
    calls,
    setCount,
    onChange: () => {},
    now: () => new Date('2026-03-06T00:00:00Z'),
  });
  return { inbox, lists, calls, count: () => count };
}

describe('InboxRuns', () => {
  it('takes the first page and its unread count; a failed first load shows an empty list', async () => {
    const { inbox, lists, count } = setup();
    let load = inbox.load();
    lists[0]?.reject(new Error('No network.'));
    await load;
    expect(inbox.state).toMatchObject({ items: [], error: 'No network.' });
    load = inbox.load();
    lists[1]?.resolve(page(['a', 'b'], 'c1', 7));
    await load;
    expect(inbox.state).toMatchObject({ cursor: 'c1', error: null });
    expect(count()).toBe(7);
  });

  it('appends older pages, and a reload drops them and any page still on its way', async () => {
    const { inbox, lists } = setup();
    let load = inbox.load();
    lists[0]?.resolve(page(['a'], 'c1'));
    await load;
    let more = inbox.more();
    void inbox.more();
    expect(lists).toHaveLength(2);
    lists[1]?.resolve(page(['b'], 'c2'));
    await more;
    expect(inbox.state.items?.map((i) => i.id)).toEqual(['a', 'b']);

    more = inbox.more();
    load = inbox.load();
    lists[3]?.resolve(page(['new', 'a'], 'c9'));
    await load;
    lists[2]?.resolve(page(['old'], null));
    await more;
    expect(inbox.state.items?.map((i) => i.id)).toEqual(['new', 'a']);
    expect(inbox.state).toMatchObject({ cursor: 'c9', loadingMore: false });
  });

  it('keeps the list when an older page fails', async () => {
    const { inbox, lists } = setup();
    const load = inbox.load();
    lists[0]?.resolve(page(['a'], 'c1'));
    await load;
    const more = inbox.more();
    lists[1]?.reject(new Error('Nope.'));
    await more;
    expect(inbox.state).toMatchObject({ cursor: 'c1', loadingMore: false, error: 'Nope.' });
    expect(inbox.state.items).toHaveLength(1);
  });

  it('marks one unread entry at once, lowers the count without going below zero, and ignores a failure', async () => {
    const { inbox, lists, calls, count } = setup();
    const load = inbox.load();
    lists[0]?.resolve({
      notifications: [entry('a'), entry('b', true)],
      nextCursor: null,
      unreadCount: 0,
    });
    await load;
    vi.mocked(calls.markRead).mockRejectedValueOnce(new Error('offline'));
    inbox.markOne(inbox.state.items![0]!);
    inbox.markOne(inbox.state.items![1]!);
    expect(calls.markRead).toHaveBeenCalledTimes(1);
    expect(calls.markRead).toHaveBeenCalledWith({ id: 'a' });
    expect(inbox.state.items?.[0]?.read_at).toBe('2026-03-06T00:00:00.000Z');
    expect(count()).toBe(0);
  });

  it('marks all read only when the service agrees', async () => {
    const { inbox, lists, calls, count } = setup();
    const load = inbox.load();
    lists[0]?.resolve({
      notifications: [entry('a'), entry('b', true)],
      nextCursor: null,
      unreadCount: 2,
    });
    await load;
    vi.mocked(calls.markRead).mockRejectedValueOnce(new Error('Try later.'));
    await inbox.markAll();
    expect(inbox.state.error).toBe('Try later.');
    expect(count()).toBe(2);
    await inbox.markAll();
    expect(calls.markRead).toHaveBeenLastCalledWith('all');
    expect(inbox.state.error).toBeNull();
    expect(inbox.state.items?.map((i) => i.read_at)).toEqual([
      '2026-03-06T00:00:00.000Z',
      '2026-03-05T16:00:00Z',
    ]);
    expect(count()).toBe(0);
  });
});

describe('InboxRuns.countRose', () => {
  it('reports only rises above the last count seen, counting its own writes as seen', async () => {
    const { inbox, lists } = setup();
    expect(inbox.countRose(0)).toBe(false);
    expect(inbox.countRose(1)).toBe(true);
    expect(inbox.countRose(1)).toBe(false);
    const load = inbox.load();
    lists[0]?.resolve(page([], null, 4));
    await load;
    expect(inbox.countRose(4)).toBe(false);
    expect(inbox.countRose(3)).toBe(false);
    expect(inbox.countRose(4)).toBe(true);
  });
});
