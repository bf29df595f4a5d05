import { describe, expect, it, vi } from 'vitest';
import type { Channel } from '../space/types';
import { ensurePermission, noticeFor } from './desktopNotification';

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
const channels = [
  channel('general'),
  channel('quiet', { notify_level: 'none' }),
  channel('dm', { kind: 'dm', hub_id: null, dm_user_name: 'Bo Li' }),
];

describe('noticeFor', () => {
  it.each([
    [
      'a mention in the background',
      'general',
      'mention',
      false,
      { title: 'general', body: 'You were mentioned' },
    ],
    [
      'a reply in the background',
      'general',
      'reply',
      false,
      { title: 'general', body: 'New message' },
    ],
    ['a conversation', 'dm', 'message', false, { title: 'Bo Li', body: 'New message' }],
    ['a mention with the window in front', 'general', 'mention', true, null],
    ['a muted channel', 'quiet', 'mention', false, null],
    [
      'a channel of another space',
      'far',
      'mention',
      false,
      { title: 'Banterly', body: 'You were mentioned' },
    ],
  ])('for %s', (_name, channelId, kind, focused, expected) => {
    expect(noticeFor({ channel_id: channelId, kind }, { focused, channels })).toEqual(expected);
  });
});

describe('ensurePermission', () => {
  it.each([
    ['granted', false, 'denied', true, false],
    ['denied', true, 'granted', false, false],
    ['default', true, 'denied', true, false],
    ['default', false, 'granted', true, true],
    ['default', false, 'denied', false, true],
  ])(
    'with state %s, service %s, answer %s gives %s',
    async (state, granted, answer, expected, asked) => {
      const request = vi.fn(async () => answer);
      const permission = { state: async () => state, isGranted: async () => granted, request };
      expect(await ensurePermission(permission)).toBe(expected);
      expect(request).toHaveBeenCalledTimes(asked ? 1 : 0);
    },
  );
});
