import { afterEach, describe, expect, it } from 'vitest';
import type { Channel, SpaceMember } from '../../foundation/space/types';
import { buildSearch, resolveSearchQuery, uniqueMatch, type SearchChips } from './resolveSearch';
import { tokeniseSearch } from './searchQuery';

function channel(id: string, fields: Partial<Channel> = {}): Channel {
  return {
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
  };
}

function member(id: string, full_name: string | null, email: string | null): SpaceMember {
  return { user: { id, full_name, email, avatar_url: null }, role: 'member' };
}

const place = {
  channels: [
    channel('general'),
    channel('general-ops'),
    channel('design'),
    channel('dm-bo', { kind: 'dm', name: null, dm_user_id: 'bo', dm_user_name: 'Bo Lind' }),
  ],
  members: [
    member('me', 'Cara Diaz', 'cara@example.com'),
    member('ann', 'Ann Lee', 'ann.lee@example.com'),
    member('anna', 'Anna Berg', 'anna@example.com'),
    member('bo', 'Bo Lind', 'bo@example.com'),
    member('nameless', null, 'zed@example.com'),
  ],
  meId: 'me',
};

const zones = ['UTC', 'America/Los_Angeles', 'Asia/Kolkata', 'Pacific/Kiritimati', 'Europe/London'];
const originalZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalZone;
});

describe('uniqueMatch', () => {
  const keys = (c: { keys: string[] }) => c.keys;
  it.each([
    ['ann', [['Ann'], ['Anna']], 0],
    ['ann', [['Annette'], ['Anna']], null],
    ['ann', [['Ann'], ['ann']], null],
    ['ANNE', [['Anne-Marie'], ['Bo']], 0],
    ['x', [], null],
  ])('%j among %j', (value, candidates, expected) => {
    const list = candidates.map((k) => ({ keys: k }));
    const found = uniqueMatch(value, list, keys);
    expect(found === null ? null : list.indexOf(found)).toBe(expected);
  });
});

describe('resolveSearchQuery', () => {
  it.each([
    ['budget from:me', { query: 'budget', senderId: 'me' }],
    ['x from:ME', { query: 'x', senderId: 'me' }],
    ['in:#general', { query: '', conversationId: 'general' }],
    ['in:GENERAL', { query: '', conversationId: 'general' }],
    ['in:des', { query: '', conversationId: 'design' }],
    ['in:bo', { query: '', conversationId: 'dm-bo' }],
    ['from:"Ann Lee" report', { query: 'report', senderId: 'ann' }],
    // "ann" equals Ann Lee's first name while Anna only starts with it.
    ['from:ann', { query: '', senderId: 'ann' }],
    ['from:ann.lee', { query: '', senderId: 'ann' }],
    ['from:lind', { query: '', senderId: 'bo' }],
    ['from:zed', { query: '', senderId: 'nameless' }],
  ])('%j', (text, expected) => {
    expect(resolveSearchQuery(tokeniseSearch(text), place)).toEqual({ ok: true, value: expected });
  });

  it.each([
    ['in:gen', 'Couldn\'t find a single conversation called "gen".'],
    ['in:nowhere', 'Couldn\'t find a single conversation called "nowhere".'],
    ['from:an', 'Couldn\'t find a single person called "an".'],
    ['from:nobody', 'Couldn\'t find a single person called "nobody".'],
    ['notes after:2026-02-30', 'Use a date like after:2026-01-31.'],
    ['notes before:2026-13-01', 'Use a date like before:2026-01-31.'],
    ['notes before:2026-1-01', 'Use a date like before:2026-01-31.'],
    ['notes before:yesterday', 'Use a date like before:2026-01-31.'],
    // The conversation is resolved first, so its failure wins.
    ['in:nowhere from:nobody after:bad', 'Couldn\'t find a single conversation called "nowhere".'],
  ])('%j fails', (text, message) => {
    expect(resolveSearchQuery(tokeniseSearch(text), place)).toEqual({ ok: false, message });
  });

  it('fails for "me" when the searcher is not among the members', () => {
    const result = resolveSearchQuery(tokeniseSearch('x from:me'), { ...place, meId: 'gone' });
    expect(result.ok).toBe(false);
  });

  it.each(zones)('turns typed days into local midnights as UTC times in %s', (zone) => {
    process.env.TZ = zone;
    const result = resolveSearchQuery(
      tokeniseSearch('x after:2026-03-01 before:2026-03-31'),
      place,
    );
    expect(result).toEqual({
      ok: true,
      value: {
        query: 'x',
        after: new Date(2026, 2, 1).toISOString(),
        before: new Date(2026, 2, 31).toISOString(),
      },
    });
    if (zone === 'Asia/Kolkata' && result.ok)
      expect(result.value.after).toBe('2026-02-28T18:30:00.000Z');
    if (zone === 'America/Los_Angeles' && result.ok)
      expect(result.value.before).toBe('2026-03-31T07:00:00.000Z');
  });

  it('accepts 29 February only in leap years', () => {
    expect(resolveSearchQuery(tokeniseSearch('x after:2028-02-29'), place).ok).toBe(true);
    expect(resolveSearchQuery(tokeniseSearch('x after:2027-02-29'), place).ok).toBe(false);
  });
});

describe('buildSearch', () => {
  const noChips: SearchChips = { conversationId: null, senderId: null, date: { preset: 'any' } };
  const noon = new Date('2026-03-15T12:00:00Z');

  it('lets typed filters win over the chips', () => {
    const chips: SearchChips = {
      conversationId: 'design',
      senderId: 'bo',
      date: { preset: 'any' },
    };
    expect(buildSearch('x from:ann', chips, place, noon)).toEqual({
      ok: true,
      value: { query: 'x', conversationId: 'design', senderId: 'ann' },
    });
  });

  it('sends a start exactly 7 × 24 hours before the search for "Last 7 days"', () => {
    const result = buildSearch('x', { ...noChips, date: { preset: 'week' } }, place, noon);
    expect(result).toEqual({ ok: true, value: { query: 'x', after: '2026-03-08T12:00:00.000Z' } });
  });

  it.each(zones)('sends a custom range as local midnights, the end day included, in %s', (zone) => {
    process.env.TZ = zone;
    const chips: SearchChips = {
      ...noChips,
      date: { preset: 'custom', from: '2026-03-01', to: '2026-03-31' },
    };
    expect(buildSearch('x', chips, place, noon)).toEqual({
      ok: true,
      value: {
        query: 'x',
        after: new Date(2026, 2, 1).toISOString(),
        before: new Date(2026, 3, 1).toISOString(),
      },
    });
  });

  it('keeps the next local midnight across a clock change', () => {
    process.env.TZ = 'Europe/London';
    const chips: SearchChips = { ...noChips, date: { preset: 'custom', to: '2026-03-29' } };
    // The clocks go forward on 29 March 2026: that day has 23 hours.
    expect(buildSearch('x', chips, place, noon)).toEqual({
      ok: true,
      value: { query: 'x', before: '2026-03-29T23:00:00.000Z' },
    });
  });

  it('uses a custom range with one bound only', () => {
    process.env.TZ = 'UTC';
    const chips: SearchChips = { ...noChips, date: { preset: 'custom', from: '2026-03-01' } };
    expect(buildSearch('x', chips, place, noon)).toEqual({
      ok: true,
      value: { query: 'x', after: '2026-03-01T00:00:00.000Z' },
    });
  });

  it('stops at a resolution failure', () => {
    expect(buildSearch('notes after:2026-02-30', noChips, place, noon)).toEqual({
      ok: false,
      message: 'Use a date like after:2026-01-31.',
    });
  });
});
