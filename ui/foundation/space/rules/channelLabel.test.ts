import { describe, expect, it } from 'vitest';
import { channelInText, channelLabel } from './channelLabel';
import { isConversation, isPrivateChannel } from './channelKind';

const dm = (dm_user_name: string | null, dm_user_email: string | null) => ({
  kind: 'dm',
  name: 'ignored',
  dm_user_name,
  dm_user_email,
});
const channel = (name: string | null, kind = 'public') => ({ kind, name });

describe('channelLabel', () => {
  it.each([
    ['a channel its name', channel('general'), 'general'],
    ['a private channel its name', channel('secret', 'private'), 'secret'],
    ['a channel of another kind its name', channel('random', 'announcement'), 'random'],
    ['a channel without a name an empty label', channel(null), ''],
    ['a conversation the other person', dm('Ada Lovelace', 'ada@example.org'), 'Ada Lovelace'],
    [
      'a conversation with a nameless person their e-mail',
      dm(null, 'ada@example.org'),
      'ada@example.org',
    ],
    ['a conversation with a blank name the e-mail', dm(' ', 'ada@example.org'), 'ada@example.org'],
    ['a conversation with nobody known "Someone"', dm(null, null), 'Someone'],
    ['a conversation missing the fields "Someone"', { kind: 'dm', name: null }, 'Someone'],
  ])('gives %s', (_, subject, expected) => {
    expect(channelLabel(subject)).toBe(expected);
  });
});

describe('channelInText', () => {
  it.each([
    [channel('general'), '#general'],
    [channel('secret', 'private'), '#secret'],
    [dm('Ada Lovelace', null), 'Ada Lovelace'],
  ])('names %o as %s', (subject, expected) => {
    expect(channelInText(subject)).toBe(expected);
  });
});

describe('channel kinds', () => {
  it.each([
    ['dm', true, false],
    ['private', false, true],
    ['public', false, false],
    ['', false, false],
  ])('kind %j is a conversation: %s, private: %s', (kind, conversation, isPrivate) => {
    expect(isConversation({ kind })).toBe(conversation);
    expect(isPrivateChannel({ kind })).toBe(isPrivate);
  });
});
