// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  confirmTags,
  idsAfterConfirm,
  joinNames,
  mentionedMemberIds,
  outsiderIds,
  tagConfirmTexts,
} from './mentionCheck';

const person = (id: string, full_name: string | null, email: string | null = null) => ({
  user: { id, full_name, email, avatar_url: null },
});
const members = [
  person('u1', 'Ann'),
  person('u2', 'Ann Lee'),
  person('u3', null, 'bo@x.org'),
  person('u4', 'Cy'),
];

describe('mentionedMemberIds', () => {
  it.each([
    ['hi @Ann Lee', ['u1', 'u2']],
    ['@Annie', []],
    ['mail @bo@x.org now', ['u3']],
    ['`@Cy` and\n> @Cy', []],
    ['> @Cy\n\n**@Cy**', ['u4']],
    ['@Cy @Cy', ['u4']],
  ])('%j → %j', (text, ids) => {
    expect(mentionedMemberIds(text, members)).toEqual(ids);
  });
});

describe('outsiderIds', () => {
  it('keeps the mentioned ids that are not channel members', () => {
    expect(outsiderIds(['u1', 'u2', 'u3'], ['u2'])).toEqual(['u1', 'u3']);
  });
});

describe('joinNames', () => {
  it.each([
    [['Ann'], 'Ann'],
    [['Ann', 'Bo'], 'Ann and Bo'],
    [['Ann', 'Bo', 'Cy'], 'Ann, Bo and Cy'],
  ])('%j → %s', (names, text) => {
    expect(joinNames(names)).toBe(text);
  });
});

describe('tagConfirmTexts', () => {
  const profiles = new Map(members.map((m) => [m.user.id, m.user]));
  it.each([
    [['u1'], '#design', 'Add Ann to #design?', "They'll be able"],
    [
      ['u1', 'u3', 'zz'],
      '#design',
      'Add Ann, bo@x.org and Someone to #design?',
      "They'll each be able",
    ],
    [['u4'], null, 'Add Cy to this channel?', "They'll be able"],
  ])('%j in %s', (ids, channel, title, opening) => {
    const texts = tagConfirmTexts(ids, profiles, channel);
    expect(texts.title).toBe(title);
    expect(texts.body).toBe(
      `${opening} to read everything in this private channel, including earlier messages.`,
    );
  });
});

describe('idsAfterConfirm', () => {
  it.each([
    ['add', ['u1', 'u2']],
    ['without', ['u2']],
    ['cancel', 'no'],
  ] as const)('%s → %j', (choice, expected) => {
    expect(idsAfterConfirm(choice, ['u1', 'u2'], ['u1'])).toEqual(expected);
  });
});

describe('confirmTags', () => {
  const deps = (choice: 'add' | 'without' | 'cancel' = 'add') => {
    const asked: string[] = [];
    return {
      asked,
      deps: {
        channelMemberIds: async () => ['u2'],
        ask: async (texts: { title: string }) => {
          asked.push(texts.title);
          return choice;
        },
        profilesById: new Map(members.map((m) => [m.user.id, m.user])),
        channelRunningName: '#secret',
      },
    };
  };

  it('sends without asking in a public channel', async () => {
    const { asked, deps: d } = deps();
    expect(await confirmTags(['u1', 'u2'], 'public', d)).toEqual(['u1', 'u2']);
    expect(asked).toEqual([]);
  });

  it('sends without asking when everyone mentioned is in the private channel', async () => {
    const { asked, deps: d } = deps();
    expect(await confirmTags(['u2'], 'private', d)).toEqual(['u2']);
    expect(asked).toEqual([]);
  });

  it.each([
    ['add', ['u1', 'u2']],
    ['without', ['u2']],
    ['cancel', 'no'],
  ] as const)('asks in a private channel and answers %s with %j', async (choice, expected) => {
    const { asked, deps: d } = deps(choice);
    expect(await confirmTags(['u1', 'u2'], 'private', d)).toEqual(expected);
    expect(asked).toEqual(['Add Ann to #secret?']);
  });
});
