import { describe, expect, it } from 'vitest';
import type { Channel } from '../../foundation/space/types';
import { conversationOptions, filterOptions, senderOptions } from './pickerOptions';

const c = (id: string, kind: string, last: string | null, fields: Partial<Channel> = {}) =>
  ({ id, name: id, kind, last_message_at: last, ...fields }) as Channel;

describe('picker options', () => {
  it('lists channels before conversations, each newest first', () => {
    const options = conversationOptions([
      c('d-old', 'dm', '2026-01-01', { dm_user_name: 'Old Friend' }),
      c('quiet', 'public', null),
      c('busy', 'private', '2026-03-01'),
      c('d-new', 'dm', '2026-02-01', { dm_user_name: null, dm_user_email: 'new@example.com' }),
    ]);
    expect(options.map((o) => o.label)).toEqual([
      '#busy',
      '#quiet',
      'new@example.com',
      'Old Friend',
    ]);
  });

  it('names people by display name with the address as hint, and filters ignoring accents', () => {
    const options = senderOptions([
      {
        user: { id: 'a', full_name: 'Zoë Kraft', email: 'zoe@example.com', avatar_url: null },
        role: 'member',
      },
      {
        user: { id: 'b', full_name: null, email: 'bo@example.com', avatar_url: null },
        role: 'guest',
      },
    ]);
    expect(options).toEqual([
      { id: 'a', label: 'Zoë Kraft', hint: 'zoe@example.com' },
      { id: 'b', label: 'bo@example.com', hint: 'bo@example.com' },
    ]);
    expect(filterOptions(options, 'zoe kr').map((o) => o.id)).toEqual(['a']);
    expect(filterOptions(options, 'example').map((o) => o.id)).toEqual(['a', 'b']);
    expect(filterOptions(options, 'nobody')).toEqual([]);
  });
});
