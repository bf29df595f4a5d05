import { describe, expect, it } from 'vitest';
import {
  applyActivity,
  applyNotification,
  applyRemoval,
  applySnapshot,
  emptySpaceState,
  initialSpaceState,
  patchChannel,
  readActivity,
  readRemoval,
  type SpaceState,
} from './spaceState';
import type { Channel, SpaceEntry, SpaceSnapshot } from './types';

const entry = (id: string): SpaceEntry => ({
  id,
  name: `Space ${id}`,
  color: 'teal',
  icon_url: null,
  invite_code: null,
  share_url: null,
  storage_bytes: 0,
  role: 'member',
});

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

const snapshot: SpaceSnapshot = {
  spaces: [entry('s1'), entry('s2')],
  hubs: [],
  channels: [
    channel('general'),
    channel('watched', { is_member: false }),
    channel('dm-bo', { kind: 'dm', hub_id: null, hidden: true }),
    channel('archive', { hidden: true }),
  ],
  members: [
    { user: { id: 'me', full_name: 'Me', email: null, avatar_url: null }, role: 'member' },
    { user: { id: 'bo', full_name: 'Bo', email: null, avatar_url: null }, role: 'member' },
  ],
  unreadNotifications: 2,
};

const loaded: SpaceState = applySnapshot(emptySpaceState(), snapshot, 's1');
const find = (state: SpaceState, id: string) => state.channels.find((c) => c.id === id)!;

describe('applySnapshot', () => {
  it('takes the space and role from its entry and stops loading', () => {
    expect(loaded.space?.id).toBe('s1');
    expect(loaded.space).not.toHaveProperty('role');
    expect(loaded.role).toBe('member');
    expect(loaded.mySpaces.map((s) => s.id)).toEqual(['s1', 's2']);
    expect(loaded).toMatchObject({ loading: false, gone: false, unreadNotifications: 2 });
  });

  it('marks a space missing from the list as gone', () => {
    const state = applySnapshot(emptySpaceState(), snapshot, 's9');
    expect(state).toMatchObject({ gone: true, space: null, role: null });
  });
});

describe('initialSpaceState', () => {
  it.each([
    ['a cached snapshot', { snapshot, spaces: undefined }, false, ['s1', 's2']],
    ['only the cached list', { snapshot: undefined, spaces: [entry('s3')] }, true, ['s3']],
    ['nothing cached', { snapshot: undefined, spaces: undefined }, true, []],
  ])('starts from %s', (_name, cached, loading, spaceIds) => {
    const state = initialSpaceState(cached, 's1');
    expect(state.loading).toBe(loading);
    expect(state.mySpaces.map((s) => s.id)).toEqual(spaceIds);
  });
});

describe('applyActivity', () => {
  const at = '2026-12-12T20:00:00Z';
  const reader = { userId: 'me', readingChannelId: 'reading' };
  const withReading = { ...loaded, channels: [...loaded.channels, channel('reading')] };

  it.each([
    ['a channel the user is a member of', 'general', 'bo', 1],
    ['the channel being read', 'reading', 'bo', 0],
    ['a channel the user only sees', 'watched', 'bo', 0],
    ["the user's own message", 'general', 'me', 0],
  ])('in %s moves last_message_at ', (_name, channelId, author, added) => {
    const { state } = applyActivity(
      withReading,
      { channel_id: channelId, user_id: author, created_at: at },
      reader,
    );
    expect(find(state, channelId).last_message_at).toBe(at);
    expect(find(state, channelId).unread_count).toBe(added);
  });

  it('brings a hidden conversation back but leaves a hidden channel hidden', () => {
    const event = (id: string) => ({ channel_id: id, user_id: 'bo', created_at: at });
    expect(find(applyActivity(loaded, event('dm-bo'), reader).state, 'dm-bo').hidden).toBe(false);
    expect(find(applyActivity(loaded, event('archive'), reader).state, 'archive').hidden).toBe(
      true,
    );
  });

  it('asks for a reload when the author is not a known member, and ignores unknown channels', () => {
    expect(
      applyActivity(loaded, { channel_id: 'general', user_id: 'new', created_at: at }, reader)
        .reload,
    ).toBe(true);
    const unknown = applyActivity(
      loaded,
      { channel_id: 'elsewhere', user_id: 'new', created_at: at },
      reader,
    );
    expect(unknown).toEqual({ state: loaded, reload: false });
  });
});

describe('applyNotification', () => {
  it.each([
    ['a mention elsewhere', 'general', 'mention', 3, 1],
    ['a reply elsewhere', 'general', 'reply', 3, 0],
    ['a mention in the channel being read', 'reading', 'mention', 2, 0],
  ])('counts %s', (_name, channelId, kind, unread, mentions) => {
    const base = { ...loaded, channels: [...loaded.channels, channel('reading')] };
    const state = applyNotification(base, { channel_id: channelId, kind }, 'reading');
    expect(state.unreadNotifications).toBe(unread);
    expect(find(state, channelId).mention_count ?? 0).toBe(mentions);
  });

  it('counts a notification for a channel of another space without touching channels', () => {
    const state = applyNotification(loaded, { channel_id: 'far', kind: 'mention' }, null);
    expect(state.unreadNotifications).toBe(3);
    expect(state.channels).toBe(loaded.channels);
  });
});

describe('applyRemoval', () => {
  it.each([
    ['another space', { space_id: 's2', scope: 'space' }, null],
    ['this space', { space_id: 's1', scope: 'space' }, { gone: true }],
    ['an unnamed space', { scope: 'space' }, { gone: true }],
  ])('for %s', (_name, event, expected) => {
    const state = applyRemoval(loaded, event, 's1');
    if (expected === null) expect(state).toBeNull();
    else expect(state).toMatchObject(expected);
  });

  it('drops the channel for scope "channel"', () => {
    const state = applyRemoval(loaded, { scope: 'channel', channel_id: 'general' }, 's1');
    expect(state?.channels.map((c) => c.id)).not.toContain('general');
    expect(state?.gone).toBe(false);
  });
});

describe('event payloads', () => {
  it('reads only payloads with their texts', () => {
    expect(readActivity({ channel_id: 'c', user_id: 'u' })).toBeNull();
    expect(readActivity('x')).toBeNull();
    expect(readRemoval({ scope: 'space', space_id: null })).toEqual({
      scope: 'space',
      space_id: null,
      channel_id: null,
    });
  });
});

describe('patchChannel', () => {
  it('changes the named fields and keeps the id', () => {
    const state = patchChannel(loaded, 'general', { hidden: true, id: 'other' });
    expect(find(state, 'general').hidden).toBe(true);
  });
});
