import { describe, expect, it, vi } from 'vitest';
import { ChatError } from '../ChatError';
import { ShapeError } from '../shape';
import { searchMessages, type RpcClient } from './search';

const row = {
  id: 'm1',
  conversation_id: 'c1',
  conversation_name: null,
  parent_id: null,
  user_id: 'u1',
  sender_name: 'Ann',
  created_at: '2026-03-05T15:05:00Z',
  matched_files: ['plan.pdf'],
  highlighted: '\uE000plan\uE001',
  next_cursor: 'k1',
};

function client(answer: { data: unknown; error: unknown } | Error): RpcClient {
  return {
    rpc: vi.fn(() => (answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer))),
  };
}

describe('searchMessages', () => {
  it('sends every named argument, null where unset, and checks the rows', async () => {
    const rpc = client({ data: [row], error: null });
    const hits = await searchMessages(rpc, {
      spaceId: 's1',
      query: 'plan',
      senderId: 'u1',
      cursor: null,
    });
    expect(rpc.rpc).toHaveBeenCalledWith('search_messages', {
      p_space_id: 's1',
      p_query: 'plan',
      p_conversation_id: null,
      p_sender_id: 'u1',
      p_after: null,
      p_before: null,
      p_limit: 50,
      p_cursor: null,
    });
    expect(hits[0]).toMatchObject({ id: 'm1', matched_files: ['plan.pdf'] });
    expect(hits[0]?.parent_id).toBeUndefined();
  });

  it('reads an absent list as empty and missing file names as none', async () => {
    expect(
      await searchMessages(client({ data: null, error: null }), {
        spaceId: 's',
        query: 'q',
        cursor: null,
      }),
    ).toEqual([]);
    const bare: Partial<typeof row> = { ...row };
    delete bare.matched_files;
    const [hit] = await searchMessages(client({ data: [bare], error: null }), {
      spaceId: 's',
      query: 'q',
      cursor: 'k',
    });
    expect(hit?.matched_files).toEqual([]);
  });

  it.each([
    ['a refusal', { data: null, error: { message: 'p_query must be a text' } }, ChatError],
    ['a network failure', new Error('fetch failed'), ChatError],
    ['a row without an id', { data: [{ ...row, id: 3 }], error: null }, ShapeError],
    ['an answer that is not a list', { data: { rows: [] }, error: null }, ShapeError],
  ])('fails on %s', async (_name, answer, kind) => {
    await expect(
      searchMessages(client(answer), { spaceId: 's', query: 'q', cursor: null }),
    ).rejects.toBeInstanceOf(kind);
  });
});
