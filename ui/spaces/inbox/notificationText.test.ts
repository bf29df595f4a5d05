import { afterEach, describe, expect, it } from 'vitest';
import type { NotificationItem } from '../../foundation/chat/records';
import {
  notificationHeadline,
  notificationLabel,
  notificationPath,
  notificationPreview,
  notificationTime,
} from './notificationText';

const gifHost = { domain: 'media.example', secure: true };

function item(fields: Partial<NotificationItem> = {}): NotificationItem {
  return {
    id: 'n1',
    kind: 'mention',
    created_at: '2026-03-05T15:05:00Z',
    space_id: 's1',
    space_name: 'Engines',
    space_color: 'ocean',
    channel_id: 'c1',
    channel_name: 'general',
    channel_kind: 'public',
    message_id: 'm1',
    author_name: 'Ann',
    body: 'hello',
    ...fields,
  };
}

describe('notificationHeadline', () => {
  it.each([
    [item({ kind: 'dm', author_name: null, channel_kind: 'dm' }), 'Someone sent you a message'],
    [item({ kind: 'dm', author_name: '' }), 'Someone sent you a message'],
    [item(), 'Ann mentioned you in #general'],
    [item({ kind: 'reply' }), 'Ann mentioned you in #general'],
    [item({ channel_kind: 'dm', channel_name: null }), 'Ann mentioned you in a conversation'],
    [item({ channel_kind: 'private', channel_name: null }), 'Ann mentioned you in #'],
  ])('%#: %s', (i, text) => {
    expect(notificationHeadline(i)).toBe(text);
  });
});

describe('notificationPreview', () => {
  it.each([
    [null, 'This message was deleted.'],
    ['', '(attachment)'],
    ['  \n ', '(attachment)'],
    ['> Bo: the plan\n\n  my answer  ', 'my answer'],
    ['> Bo: only a quote', '> Bo: only a quote'],
    ['>not a quote', '>not a quote'],
    ['https://i.media.example/abc/giphy.gif', 'GIF'],
    ['> Bo: look\nhttps://i.media.example/abc/giphy.gif', 'GIF'],
    ['see https://i.media.example/abc/giphy.gif', 'see https://i.media.example/abc/giphy.gif'],
    ['  plain words ', 'plain words'],
  ])('%j → %j', (body, text) => {
    expect(notificationPreview({ body }, gifHost)).toBe(text);
  });
});

describe('notificationLabel and path', () => {
  it('joins the unread state, headline, another space and preview', () => {
    expect(notificationLabel(item({ space_id: 's2', space_name: 'Mill' }), 's1', gifHost)).toBe(
      'Unread. Ann mentioned you in #general in Mill. hello',
    );
    expect(notificationLabel(item({ read_at: '2026-03-05T16:00:00Z' }), 's1', gifHost)).toBe(
      'Ann mentioned you in #general hello',
    );
  });

  it('opens a reply in its thread and anything else in its conversation, in its own space', () => {
    expect(notificationPath(item({ space_id: 's2', parent_id: 'root' }))).toBe('/s/s2/thread/m1');
    expect(notificationPath(item({ space_id: 's2' }))).toBe('/s/s2/c/c1');
  });
});

describe('notificationTime', () => {
  const original = process.env.TZ;
  afterEach(() => {
    process.env.TZ = original;
  });
  it.each([
    ['UTC', 'Mar 5 at 3:05 pm'],
    ['America/New_York', 'Mar 5 at 10:05 am'],
    ['Pacific/Auckland', 'Mar 6 at 4:05 am'],
  ])('in %s', (zone, text) => {
    process.env.TZ = zone;
    expect(notificationTime(item())).toBe(text);
  });
});
