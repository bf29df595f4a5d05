import { describe, expect, it } from 'vitest';
import type { Role, SpaceMember } from '../../foundation/space/types';
import { canMakeHub, canManageHub, channelCount, hubCandidates } from './hubRules';

function member(id: string, role: Role): SpaceMember {
  return { user: { id, full_name: id, email: null, avatar_url: null }, role };
}

describe('canManageHub and canMakeHub', () => {
  // role, is the hub's creator, manages it, makes hubs
  it.each<[Role | null, boolean, boolean, boolean]>([
    ['owner', false, true, true],
    ['admin', false, true, true],
    ['member', true, true, true],
    ['member', false, false, true],
    ['guest', true, true, false],
    ['guest', false, false, false],
    [null, false, false, false],
  ])('a %s (creator: %j) manages %j, makes hubs %j', (role, creator, manages, makes) => {
    expect(canManageHub(role, 'me', { created_by: creator ? 'me' : 'someone' })).toBe(manages);
    expect(canMakeHub(role)).toBe(makes);
  });
});

describe('hubCandidates', () => {
  const space = [member('ann', 'owner'), member('cara', 'member'), member('dan', 'guest')];
  const listed = new Set(['ann']);

  // visibility, may manage, hub list known, offered
  it.each<['public' | 'private', boolean, boolean, string[]]>([
    ['private', true, true, ['cara', 'dan']],
    ['private', false, true, ['cara']],
    ['public', true, true, ['dan']],
    ['public', false, true, []],
    ['private', true, false, ['ann', 'cara', 'dan']],
    ['public', true, false, ['dan']],
  ])('a %s hub, managing %j, list loaded %j: %j', (visibility, manage, loaded, ids) => {
    const offered = hubCandidates(space, loaded ? listed : null, visibility, manage);
    expect(offered.map((m) => m.user.id)).toEqual(ids);
  });

  it('never offers a guest already on the list', () => {
    expect(hubCandidates(space, new Set(['dan']), 'public', true)).toEqual([]);
  });
});

describe('channelCount', () => {
  it.each([
    [0, '0 channels'],
    [1, '1 channel'],
    [2, '2 channels'],
  ])('%i → %j', (count, text) => expect(channelCount(count)).toBe(text));
});
