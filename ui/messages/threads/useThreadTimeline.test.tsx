import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { settle } from '../../foundation/realtime/fakeBackend';
import { aMessage } from '../timeline/testMessages';
import { fakeServices } from '../timeline/testServices';
import type { Message } from '../timeline/types';
import { useThreadTimeline } from './useThreadTimeline';

const root = aMessage({ id: 'root', reply_count: 150 });
const replies = Array.from({ length: 150 }, (_, i) =>
  aMessage({
    id: `r${String(i).padStart(3, '0')}`,
    parent_id: 'root',
    created_at: new Date(Date.UTC(2026, 0, 5, 11, i)).toISOString(),
  }),
);

function setUp(stored: Message[]) {
  const fake = fakeServices(stored);
  fake.services.reads.repliesPage.mockImplementation(async (rootId: string, cursor?: Message) => {
    const page = stored
      .filter((m) => m.parent_id === rootId && (!cursor || m.created_at > cursor.created_at))
      .slice(0, 100);
    return { messages: page, hasMore: page.length === 100 };
  });
  return fake;
}

describe('useThreadTimeline', () => {
  it('resolves a reply to its root and pages 150 replies as 100, then 50', async () => {
    const { wrapper } = setUp([root, ...replies]);
    const { result } = renderHook(() => useThreadTimeline('r120'), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current.root?.id).toBe('root');
    expect(result.current.messages).toHaveLength(101);
    expect(result.current.messages.at(-1)?.id).toBe('root');
    expect(result.current.hasMore).toBe(true);
    await act(() => result.current.loadMore());
    expect(result.current.messages).toHaveLength(151);
    expect(result.current.hasMore).toBe(false);
  });

  it.each<[string, string, Record<string, unknown>, (list: Message[]) => unknown, unknown]>([
    [
      'adds a reply posted elsewhere',
      'message.created',
      aMessage({ id: 'new', parent_id: 'root', created_at: '2026-01-06T00:00:00Z' }) as never,
      (list) => list[0]?.id,
      'new',
    ],
    [
      'leaves a reply of another thread out',
      'message.created',
      aMessage({ id: 'other', parent_id: 'x', created_at: '2026-01-06T00:00:00Z' }) as never,
      (list) => list.some((m) => m.id === 'other'),
      false,
    ],
    [
      "takes the root's counters from its update",
      'message.updated',
      { id: 'root', parent_id: null, reply_count: 151, last_reply_at: '2026-01-06T00:00:00Z' },
      (list) => list.find((m) => m.id === 'root')?.reply_count,
      151,
    ],
    [
      'turns a deleted root into a tombstone',
      'message.deleted',
      { id: 'root', deleted_at: '2026-01-06T00:00:00Z', parent_id: null },
      (list) => list.find((m) => m.id === 'root')?.deleted_at,
      '2026-01-06T00:00:00Z',
    ],
  ])('%s', async (_name, event, payload, read, expected) => {
    const { wrapper, backend } = setUp([root, ...replies.slice(0, 3)]);
    const { result } = renderHook(() => useThreadTimeline('root'), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    await act(settle);
    act(() => backend.last('channel:c1').send(event, payload));
    expect(read(result.current.messages)).toEqual(expected);
  });

  it('shows nothing for a message that does not exist', async () => {
    const { wrapper } = setUp([]);
    const { result } = renderHook(() => useThreadTimeline('gone'), { wrapper });
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect([result.current.root, result.current.messages]).toEqual([null, []]);
  });
});
