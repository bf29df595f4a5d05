import { describe, expect, it } from 'vitest';
import { joinRequest } from './joinRequest';

describe('joinRequest', () => {
  it.each([
    ['a bare code', '  ab12cd \n', '/spaces/join', { inviteCode: 'ab12cd' }],
    [
      'a join link',
      'https://banterly.app/?join=ab%2012',
      '/spaces/join',
      { inviteCode: 'ab%2012' },
    ],
    ['an invite link', 'https://banterly.app/?invite=t%2Bk', '/invites/accept', { token: 't+k' }],
    [
      'a link with both',
      'https://b.app/?join=code&invite=tok',
      '/invites/accept',
      { token: 'tok' },
    ],
    ['a badly encoded token', 'x?invite=%E0%A4%A', '/invites/accept', { token: '%E0%A4%A' }],
  ])('sends %s to the right call', (_name, text, path, body) => {
    expect(joinRequest(text)).toEqual({ path, body });
  });
});
