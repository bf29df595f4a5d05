// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  activeSuggestionList,
  channelQuery,
  emojiQuery,
  emojiRowLabel,
  matchChannels,
  matchEmoji,
  matchPeople,
  moveActiveIndex,
  peopleQuery,
  pickChannel,
  pickEmoji,
  pickPerson,
} from './suggestions';

const person = (id: string, full_name: string | null, email: string | null = null) => ({
  user: { id, full_name, email, avatar_url: null },
});

describe('the queries typed before the caret', () => {
  it.each([
    ['hi @', ''],
    ['@ann l', 'ann l'],
    ['mail@ann', null],
    ['@a\nb', null],
    [`@${'x'.repeat(40)}`, 'x'.repeat(40)],
    [`@${'x'.repeat(41)}`, null],
  ])('people: %j → %j', (text, query) => {
    expect(peopleQuery(text)).toBe(query);
  });

  it.each([
    ['see #', ''],
    ['#Gen', 'gen'],
    ['a#gen', null],
    ['#gen ', null],
  ])('channels: %j → %j', (text, query) => {
    expect(channelQuery(text)).toBe(query);
  });

  it.each([
    [':t', null],
    [':th', 'th'],
    ['x :+1', '+1'],
    ['a:th', null],
    [':TH', 'th'],
  ])('emoji: %j → %j', (text, query) => {
    expect(emojiQuery(text)).toBe(query);
  });
});

describe('matchPeople', () => {
  const members = [
    person('me', 'Ann Me'),
    person('u1', 'Ann Lee'),
    person('u2', 'Zoë Ångström'),
    person('u3', null, 'ann@x.org'),
    person('u4', 'Bob'),
  ];
  it.each([
    ['', ['u1', 'u2', 'u3', 'u4']],
    ['ann', ['u1', 'u3']],
    ['lee ann', ['u1']],
    ['zoe ang', ['u2']],
    ['someone', []],
  ])('%j → %j', (query, ids) => {
    expect(matchPeople(query, members, 'me').map((m) => m.user.id)).toEqual(ids);
  });

  it('offers at most five, in member order', () => {
    const many = Array.from({ length: 8 }, (_, i) => person(`u${i}`, `Person ${i}`));
    expect(matchPeople('', many, 'me').map((m) => m.user.id)).toEqual([
      'u0',
      'u1',
      'u2',
      'u3',
      'u4',
    ]);
  });
});

describe('matchChannels', () => {
  const channel = (id: string, name: string | null, kind = 'public', hidden = false) => ({
    id,
    name,
    kind,
    hidden,
  });
  const channels = [
    channel('1', 'design'),
    channel('2', 'Engineering'),
    channel('3', 'general'),
    channel('4', 'ui-design'),
    channel('5', 'dev', 'dm'),
    channel('6', 'deploys', 'private', true),
    channel('7', null),
    channel('8', 'dev-ops', 'private'),
  ];
  it.each([
    ['de', ['1', '8', '4']],
    ['', ['1', '8', '2', '3', '4']],
    ['eng', ['2']],
  ])('%j → %j', (query, ids) => {
    expect(matchChannels(query, channels).map((c) => c.id)).toEqual(ids);
  });

  it('offers at most six', () => {
    const many = Array.from({ length: 9 }, (_, i) => channel(`${i}`, `c${i}`));
    expect(matchChannels('c', many)).toHaveLength(6);
  });
});

describe('matchEmoji', () => {
  it.each([
    [
      'th',
      [
        '🤔 thinking',
        '👍 thumbsup',
        '👎 thumbsdown',
        '🙏 thanks',
        '🤒 thermometer_face',
        '🌍 earth',
      ],
    ],
    ['party', ['🎉 party', '🥳 partying']],
    ['+1', ['👍 +1']],
    ['zzzz', []],
  ])('%j → %j', (query, expected) => {
    expect(matchEmoji(query).map((s) => `${s.emoji} ${s.name}`)).toEqual(expected);
  });

  it('labels a row with spaces for underscores', () => {
    expect(emojiRowLabel('thermometer_face')).toBe('Insert thermometer face');
  });
});

describe('activeSuggestionList', () => {
  it.each([
    [2, 3, 4, 'people', 2],
    [0, 3, 4, 'channels', 3],
    [0, 0, 4, 'emoji', 4],
    [0, 0, 0, null, 0],
  ] as const)('people %i, channels %i, emoji %i → %s', (p, c, e, list, count) => {
    expect(activeSuggestionList(p, c, e)).toEqual({ list, count });
  });
});

describe('moveActiveIndex', () => {
  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 0],
    [0, -1, 3, 2],
    [0, 1, 0, 0],
  ] as const)('from %i by %i among %i → %i', (index, step, count, expected) => {
    expect(moveActiveIndex(index, step, count)).toBe(expected);
  });
});

describe('picking a suggestion', () => {
  it.each([
    [
      'person',
      pickPerson({ text: 'hi @an', caret: 6 }, 'Ann Lee'),
      { text: 'hi @Ann Lee ', caret: 12 },
    ],
    [
      'person mid-text',
      pickPerson({ text: 'hi @an see', caret: 6 }, 'Ann'),
      { text: 'hi @Ann  see', caret: 8 },
    ],
    [
      'channel',
      pickChannel({ text: 'go #gen', caret: 7 }, 'general'),
      { text: 'go #general ', caret: 12 },
    ],
    [
      'channel before a space',
      pickChannel({ text: 'go #gen now', caret: 7 }, 'general'),
      { text: 'go #general now', caret: 11 },
    ],
    ['emoji', pickEmoji({ text: 'yes :thu', caret: 8 }, '👍'), { text: 'yes 👍 ', caret: 7 }],
    [
      'emoji before a line feed',
      pickEmoji({ text: ':th\nx', caret: 3 }, '🤔'),
      { text: '🤔\nx', caret: 2 },
    ],
  ])('%s', (_name, result, expected) => {
    expect(result).toEqual(expected);
  });
});
