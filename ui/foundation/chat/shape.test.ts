import { describe, expect, it } from 'vitest';
import { ShapeError, bool, list, nullable, num, oneOf, optional, record, text } from './shape';
import { listNotifications } from './endpoints/notifications';
import { messageShape } from './endpoints/recordShapes';
import { ChatApi } from './ChatApi';

describe('shape checks', () => {
  const member = record({ user: record({ id: text }), role: oneOf('owner', 'member') });

  it.each([
    ['text', text, 'a', true],
    ['text refuses a number', text, 1, false],
    ['number', num, 2, true],
    ['number refuses NaN', num, Number.NaN, false],
    ['bool refuses "true"', bool, 'true', false],
    ['nullable takes null', nullable(text), null, true],
    ['optional takes a missing value', optional(num), undefined, true],
    ['list refuses an object', list(text), {}, false],
    ['list checks every item', list(text), ['a', 2], false],
    ['record refuses a list', member, [], false],
    ['record checks nested keys', member, { user: { id: 1 }, role: 'owner' }, false],
    ['oneOf refuses other texts', member, { user: { id: 'u' }, role: 'boss' }, false],
    ['a good member', member, { user: { id: 'u' }, role: 'member' }, true],
  ])('%s', (_name, check, value, ok) => {
    const run = () => (check as (v: unknown, at: string) => unknown)(value, 'answer');
    if (ok) expect(run).not.toThrow();
    else expect(run).toThrow(ShapeError);
  });

  it('names where the answer differs and keeps keys it does not check', () => {
    try {
      list(record({ id: text }))([{ id: 'a' }, { id: 3 }], 'answer.channels');
      expect.unreachable();
    } catch (error) {
      expect((error as ShapeError).at).toBe('answer.channels[1].id: expected a text');
      expect((error as ShapeError).status).toBe(502);
    }
    expect(record({ id: text })({ id: 'a', extra: 1 }, 'x')).toEqual({ id: 'a', extra: 1 });
  });

  it('fills a message’s missing lists and nullable fields', () => {
    const message = messageShape(
      { id: 'm', channel_id: 'c', user_id: 'u', body: 'hi', created_at: '2026-01-01T00:00:00Z' },
      'answer',
    );
    expect(message).toMatchObject({
      parent_id: null,
      reply_count: 0,
      message_reaction: [],
      message_attachment: [],
    });
  });
});

describe('typed endpoints', () => {
  function apiAnswering(body: unknown, seen: string[] = []) {
    return new ChatApi({
      baseUrl: 'http://backend',
      publishableKey: 'key',
      accessToken: async () => 'token',
      fetch: async (url) => {
        seen.push(String(url));
        return new Response(JSON.stringify(body), { status: 200 });
      },
    });
  }

  it('encodes the cursor and reads the page', async () => {
    const seen: string[] = [];
    const page = await listNotifications(
      apiAnswering({ notifications: [], nextCursor: null, unreadCount: 3 }, seen),
      'a b&c',
    );
    expect(seen[0]).toBe('http://backend/functions/v1/chat/notifications?cursor=a%20b%26c');
    expect(page).toEqual({ notifications: [], nextCursor: null, unreadCount: 3 });
  });

  it('turns a wrong answer into a clear error instead of a cast', async () => {
    await expect(listNotifications(apiAnswering({ unreadCount: 'three' }))).rejects.toBeInstanceOf(
      ShapeError,
    );
  });
});
