import { describe, expect, it } from 'vitest';
import type { Channel, Hub } from '../space/types';
import { buildSections, type HubSection } from './buildSections';

const hub = (id: string, fields: Partial<Hub> = {}): Hub => ({
  id,
  name: `Hub ${id}`,
  visibility: 'public',
  description: null,
  created_by: 'u1',
  ...fields,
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

const minute = (n: number) => new Date(Date.UTC(2026, 11, 12, 10, n)).toISOString();

/** Eleven channels c00..c10 where c00 is the oldest and c10 the newest. */
const eleven = Array.from({ length: 11 }, (_, i) =>
  channel(`c${String(i).padStart(2, '0')}`, { last_message_at: minute(i) }),
);

const build = (channels: Channel[], fields: Partial<Parameters<typeof buildSections>[0]> = {}) =>
  buildSections({ hubs: [hub('h1')], channels, filters: {}, openChannelId: null, ...fields });
const hubOf = (sections: ReturnType<typeof build>) =>
  sections.find((s) => s.kind === 'hub') as HubSection;
const ids = (list: Channel[]) => list.map((c) => c.id);

describe('buildSections', () => {
  it('puts conversations first, attention before recency, and only when there are any', () => {
    const dms = [
      channel('old', { kind: 'dm', hub_id: null, last_message_at: minute(1) }),
      channel('new', { kind: 'dm', hub_id: null, last_message_at: minute(5) }),
      channel('never', { kind: 'dm', hub_id: null }),
      channel('unread', { kind: 'dm', hub_id: null, unread_count: 2, last_message_at: minute(0) }),
      channel('muted', { kind: 'dm', hub_id: null, unread_count: 2, notify_level: 'none' }),
      channel('gone', { kind: 'dm', hub_id: null, hidden: true, unread_count: 1 }),
    ];
    const [first] = build(dms);
    expect(first?.label).toBe('Direct messages');
    expect(ids(first!.channels)).toEqual(['unread', 'new', 'old', 'never', 'muted']);
    expect(build([channel('general')]).map((s) => s.kind)).toEqual(['hub']);
  });

  it('gives one section per hub in the service order, with joined and unjoined channels', () => {
    const sections = buildSections({
      hubs: [hub('h2', { name: 'Ops', visibility: 'private' }), hub('h1')],
      channels: [
        channel('b', { is_member: false }),
        channel('a'),
        channel('ops', { hub_id: 'h2' }),
        channel('orphan', { hub_id: 'h9' }),
        channel('hidden', { hidden: true }),
      ],
      filters: {},
      openChannelId: null,
    });
    expect(sections.map((s) => s.label)).toEqual(['Ops · Private', 'Hub h1']);
    expect(ids(sections[1]!.channels)).toEqual(['a', 'b']);
    expect(sections.flatMap((s) => ids(s.channels))).not.toContain('orphan');
  });

  it('shows all of ten channels without a filter field', () => {
    const section = hubOf(build(eleven.slice(1)));
    expect(section.channels).toHaveLength(10);
    expect(section.filterable).toBe(false);
  });

  it.each([
    ['the 10 newest', {}, [], 'c00'],
    ['plus an old one needing attention', { c00: { unread_count: 1 } }, ['c00'], null],
    ['plus the open channel', {}, ['c00'], null, 'c00'],
    ['but not an old muted one', { c00: { unread_count: 1, notify_level: 'none' } }, [], 'c00'],
  ] as const)(
    'with 11 channels shows %s',
    (_name, changes, extra, missing, open: string | null = null) => {
      const channels = eleven.map((c) => ({
        ...c,
        ...(changes as Record<string, Partial<Channel>>)[c.id],
      }));
      const section = hubOf(build(channels, { openChannelId: open }));
      expect(section.filterable).toBe(true);
      expect(section.visibleCount).toBe(11);
      expect(section.channels).toHaveLength(10 + extra.length);
      if (missing) expect(ids(section.channels)).not.toContain(missing);
      for (const id of extra) expect(ids(section.channels)).toContain(id);
    },
  );

  it('filters a long section by label, case-insensitively, in channel order', () => {
    const channels = [...eleven, channel('Design-Review', { sort_position: 1 })];
    channels[3] = { ...channels[3]!, name: 'design', sort_position: 0 };
    const section = hubOf(build(channels, { filters: { h1: '  DESIGN ' } }));
    expect(ids(section.channels)).toEqual(['c03', 'Design-Review']);
    expect(section.noMatch).toBe(false);
    expect(hubOf(build(channels, { filters: { h1: 'zzz' } })).noMatch).toBe(true);
  });

  it('ignores a filter left over on a short section', () => {
    const section = hubOf(build(eleven.slice(0, 3), { filters: { h1: 'zzz' } }));
    expect(section.channels).toHaveLength(3);
    expect(section.noMatch).toBe(false);
  });
});
