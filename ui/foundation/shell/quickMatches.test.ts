import { describe, expect, it } from 'vitest';
import type { Channel, SpaceMember } from '../space/types';
import { quickMatches } from './quickMatches';

function channel(id: string, name: string | null, fields: Partial<Channel> = {}): Channel {
  return {
    id,
    name,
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
  };
}

function member(id: string, full_name: string | null, email: string): SpaceMember {
  return { user: { id, full_name, email, avatar_url: null }, role: 'member' };
}

const channels = [
  channel('c-old', 'design-old', { last_message_at: '2026-01-01T00:00:00Z' }),
  channel('c-new', 'new-design', { last_message_at: '2026-03-01T00:00:00Z' }),
  channel('c-loud', 'design', { last_message_at: '2025-01-01T00:00:00Z', unread_count: 2 }),
  channel('c-muted', 'muted-design', {
    unread_count: 5,
    notify_level: 'none',
    last_message_at: '2026-02-01T00:00:00Z',
  }),
  channel('d-bo', null, { kind: 'dm', dm_user_id: 'bo', dm_user_name: 'Bo Design' }),
];
const members = [
  member('me', 'Dee Signer', 'me@example.com'),
  member('bo', 'Bo Design', 'bo@example.com'),
  member('ann', 'Ann Lee', 'ann@designers.example'),
  member('zed', null, 'zed-design@example.com'),
];

const ids = (text: string) =>
  quickMatches(text, channels, members, 'me').map((m) => `${m.kind}:${m.id}`);

describe('quickMatches', () => {
  it('gives nothing for an empty text', () => {
    expect(ids('   ')).toEqual([]);
  });

  it('orders channels by attention then recency, people after, names starting with the text first, six at most', () => {
    expect(ids('  DESIGN ')).toEqual([
      'channel:c-loud',
      'channel:c-old',
      'channel:c-new',
      'channel:c-muted',
      'channel:d-bo',
      'person:ann',
    ]);
  });

  it('lists a person who has a conversation only as that conversation', () => {
    expect(ids('bo')).toEqual(['channel:d-bo']);
  });

  it('finds people by e-mail but never the searcher', () => {
    expect(ids('designers')).toEqual(['person:ann']);
    expect(ids('dee')).toEqual([]);
  });
});
