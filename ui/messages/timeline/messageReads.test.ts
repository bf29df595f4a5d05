import { createClient } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { loadFailedText, messageReads } from './messageReads';
import { aMessage } from './testMessages';
import { messageColumns } from './types';

/** A backend client whose requests are recorded and answered with `rows` (or a failure). */
function recordingClient(answer: () => Response | Promise<Response>) {
  const urls: URL[] = [];
  const client = createClient('http://backend.test', 'key', {
    auth: { persistSession: false, autoRefreshToken: false },
    global: {
      fetch: async (input: RequestInfo | URL) => {
        urls.push(new URL(String(input)));
        return answer();
      },
    },
  });
  return { reads: messageReads(client), urls };
}

const json = (rows: unknown) => () =>
  new Response(JSON.stringify(rows), {
    status: 200,
    headers: { 'Content-Type': 'application/json' },
  });

describe('messageReads', () => {
  const cursor = aMessage({ id: 'm-1', created_at: '2026-01-05T10:00:00.000Z' });

  it.each([
    [
      'a channel page',
      (r: ReturnType<typeof messageReads>) => r.channelPage('c1'),
      [
        ['channel_id', 'eq.c1'],
        ['parent_id', 'is.null'],
        ['order', 'created_at.desc,id.desc'],
        ['limit', '50'],
      ],
    ],
    [
      'an older channel page',
      (r: ReturnType<typeof messageReads>) => r.channelPage('c1', cursor),
      [
        ['channel_id', 'eq.c1'],
        ['parent_id', 'is.null'],
        [
          'or',
          '(created_at.lt."2026-01-05T10:00:00.000Z",and(created_at.eq."2026-01-05T10:00:00.000Z",id.lt.m-1))',
        ],
        ['order', 'created_at.desc,id.desc'],
        ['limit', '50'],
      ],
    ],
    [
      'a newer replies page',
      (r: ReturnType<typeof messageReads>) => r.repliesPage('root', cursor),
      [
        ['parent_id', 'eq.root'],
        [
          'or',
          '(created_at.gt."2026-01-05T10:00:00.000Z",and(created_at.eq."2026-01-05T10:00:00.000Z",id.gt.m-1))',
        ],
        ['order', 'created_at.asc,id.asc'],
        ['limit', '100'],
      ],
    ],
    [
      'one message',
      (r: ReturnType<typeof messageReads>) => r.oneMessage('m-9'),
      [
        ['id', 'eq.m-9'],
        ['limit', '1'],
      ],
    ],
  ])('reads %s with the exact columns, filters and order', async (_, run, params) => {
    const { reads, urls } = recordingClient(json([]));
    await run(reads);
    const url = urls[0]!;
    expect(url.pathname).toBe('/rest/v1/message');
    expect(url.searchParams.get('select')).toBe(messageColumns.replace(/ /g, ''));
    expect([...url.searchParams].filter(([key]) => key !== 'select')).toEqual(params);
  });

  it.each([
    [50, true],
    [49, false],
  ])('says there is more when exactly %i came back', async (count, hasMore) => {
    const rows = Array.from({ length: count }, (_, i) => aMessage({ id: `m${i}` }));
    const { reads } = recordingClient(json(rows));
    expect((await reads.channelPage('c1')).hasMore).toBe(hasMore);
  });

  it('answers null for a message that does not exist', async () => {
    const { reads } = recordingClient(json([]));
    expect(await reads.oneMessage('x')).toBeNull();
  });

  it.each([
    ['a refused request', () => new Response('{"message":"nope"}', { status: 500 })],
    [
      'no answer',
      () => {
        throw new TypeError('Failed to fetch');
      },
    ],
  ])('turns %s into the load error', async (_, answer) => {
    const { reads } = recordingClient(answer);
    await expect(reads.channelPage('c1')).rejects.toMatchObject({
      status: 0,
      message: loadFailedText,
    });
  });
});
