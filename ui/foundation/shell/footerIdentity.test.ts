import type { Session } from '@supabase/supabase-js';
import { describe, expect, it } from 'vitest';
import { footerIdentity } from './footerIdentity';

const session = (email: string, meta: Record<string, string> = {}) =>
  ({ user: { email, user_metadata: meta } }) as unknown as Session;
const profile = {
  id: 'u1',
  full_name: 'Ada Member',
  email: 'ada@x.io',
  avatar_url: 'https://p/a.png',
};

describe('footerIdentity', () => {
  it.each([
    [
      'the member profile first',
      profile,
      session('ada@x.io', { full_name: 'Meta' }),
      ['Ada Member', 'ada@x.io', 'https://p/a.png'],
    ],
    [
      'metadata full_name',
      null,
      session('ada@x.io', { full_name: 'Ada', name: 'N' }),
      ['Ada', 'ada@x.io', null],
    ],
    [
      'metadata name and picture',
      null,
      session('ada@x.io', { name: 'Ada N', picture: 'https://g/p.png' }),
      ['Ada N', 'ada@x.io', 'https://g/p.png'],
    ],
    ['the e-mail with an empty second line', null, session('ada@x.io'), ['ada@x.io', '', null]],
  ])('uses %s', (_, currentUser, s, [name, email, picture]) => {
    expect(footerIdentity(currentUser, s)).toEqual({ name, email, picture });
  });
});
