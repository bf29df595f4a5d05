import { describe, expect, it } from 'vitest';
import { manyMessages } from '../timeline/testServices';
import { appendPage, olderCursor, panelDate, threadOf } from './panelList';

describe('panel pages', () => {
  const [a, b, c, d] = manyMessages(4).map((message) => ({ ...message }));
  it('appends a later page without listing a message twice', () => {
    expect(appendPage([a!, b!], [b!, c!, d!]).map((m) => m.id)).toEqual(
      [a, b, c, d].map((m) => m!.id),
    );
  });
  it('asks for the page before the last listed message', () => {
    expect(olderCursor([a!, b!])).toEqual({ createdAt: b!.created_at, messageId: b!.id });
    expect(olderCursor([])).toBeNull();
  });
});

describe('threadOf', () => {
  it.each([
    [
      'a reply opens its root',
      { id: 'r', parent_id: 'root', reply_count: 0 },
      { rootId: 'root', label: 'View in thread' },
    ],
    [
      'a message with replies opens its own thread',
      { id: 'm', parent_id: null, reply_count: 2 },
      { rootId: 'm', label: 'View thread' },
    ],
    ['a lone message has no thread', { id: 'm', parent_id: null, reply_count: 0 }, null],
  ] as const)('%s', (_name, message, expected) => {
    expect(threadOf(message)).toEqual(expected);
  });
});

it('dates a row by month, day and clock time', () => {
  expect(panelDate(new Date(2026, 2, 4, 21, 5).toISOString())).toBe('Mar 4 at 9:05 pm');
});
