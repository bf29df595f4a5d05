import { afterEach, describe, expect, it } from 'vitest';
import type { SearchHit } from '../../foundation/chat/records';
import type { Channel, SpaceMember } from '../../foundation/space/types';
import { highlightRuns, hitConversationLabel, hitSenderLine, hitThreadPath } from './hitText';

const S = '\uE000';
const E = '\uE001';

function hit(fields: Partial<SearchHit> = {}): SearchHit {
  return {
    id: 'm1',
    conversation_id: 'c1',
    user_id: 'u1',
    created_at: '2026-03-05T15:05:00Z',
    matched_files: [],
    highlighted: '',
    next_cursor: 'x',
    ...fields,
  };
}

describe('highlightRuns', () => {
  it.each([
    ['plain text', [{ text: 'plain text', match: false }]],
    [
      `${S}budget${E} for Q3`,
      [
        { text: 'budget', match: true },
        { text: ' for Q3', match: false },
      ],
    ],
    [
      `the ${S}plan${E} and ${S}budget${E}`,
      [
        { text: 'the ', match: false },
        { text: 'plan', match: true },
        { text: ' and ', match: false },
        { text: 'budget', match: true },
      ],
    ],
    ['', []],
    [`${S}${E}`, [{ text: '', match: true }]],
    // A piece with an end marker starts with a match; a missing end leaves plain text.
    [
      `a${E}b`,
      [
        { text: 'a', match: true },
        { text: 'b', match: false },
      ],
    ],
    [
      `x ${S}open`,
      [
        { text: 'x ', match: false },
        { text: 'open', match: false },
      ],
    ],
    [
      `${S}a${E}b${E}c`,
      [
        { text: 'a', match: true },
        { text: `b${E}c`, match: false },
      ],
    ],
  ])('%j', (text, runs) => {
    expect(highlightRuns(text)).toEqual(runs);
  });
});

describe('hitConversationLabel', () => {
  const channels = [
    { id: 'c1', name: 'general', kind: 'public' },
    { id: 'd1', name: null, kind: 'dm', dm_user_name: null, dm_user_email: 'bo@example.com' },
  ] as Channel[];
  it.each([
    [hit(), '#general'],
    [hit({ parent_id: 'root' }), '#general, in a thread'],
    [hit({ conversation_id: 'd1' }), 'Direct message with bo@example.com'],
    [hit({ conversation_id: 'zz', conversation_name: 'archive' }), '#archive'],
    [hit({ conversation_id: 'zz', parent_id: 'r' }), 'A conversation, in a thread'],
  ])('%#', (h, label) => {
    expect(hitConversationLabel(h, channels)).toBe(label);
  });
});

describe('hitSenderLine', () => {
  const original = process.env.TZ;
  afterEach(() => {
    process.env.TZ = original;
  });
  const members: SpaceMember[] = [
    { user: { id: 'u1', full_name: 'Ann Lee', email: null, avatar_url: null }, role: 'member' },
  ];
  it.each([
    ['UTC', hit(), 'Ann Lee, Mar 5, 2026 at 3:05 pm'],
    [
      'UTC',
      hit({ user_id: 'old', sender_name: 'Former Member', created_at: '2026-03-05T15:00:00Z' }),
      'Former Member, Mar 5, 2026 at 3 pm',
    ],
    ['Asia/Tokyo', hit({ user_id: 'old' }), 'Someone, Mar 6, 2026 at 12:05 am'],
  ])('in %s', (zone, h, line) => {
    process.env.TZ = zone;
    expect(hitSenderLine(h, members)).toBe(line);
  });
});

describe('hitThreadPath', () => {
  it('opens the root of a reply and the message itself otherwise', () => {
    expect(hitThreadPath('s1', hit({ parent_id: 'root' }))).toBe('/s/s1/thread/root');
    expect(hitThreadPath('s1', hit())).toBe('/s/s1/thread/m1');
  });
});
