import { describe, expect, it } from 'vitest';
import type { Role } from '../../foundation/space/types';
import {
  canChangeRole,
  canManageMember,
  canRemoveMember,
  canSeeInvitePanel,
  canSendInvite,
  peopleCount,
} from './roleRules';

describe('canChangeRole', () => {
  // viewer, from, to, allowed
  it.each<[Role, Role, Role, boolean]>([
    ['owner', 'admin', 'owner', true],
    ['owner', 'owner', 'member', true],
    ['owner', 'member', 'admin', true],
    ['owner', 'guest', 'member', true],
    ['admin', 'admin', 'member', true],
    ['admin', 'guest', 'admin', true],
    ['admin', 'member', 'admin', true],
    ['admin', 'member', 'owner', false],
    ['admin', 'owner', 'admin', false],
    ['admin', 'owner', 'member', false],
    ['member', 'member', 'admin', false],
    ['member', 'guest', 'member', false],
    ['guest', 'member', 'admin', false],
  ])('a %s moving a %s to %s: %j', (viewer, from, to, allowed) => {
    expect(canChangeRole(viewer, from, to)).toBe(allowed);
  });

  it('allows nothing while the viewer role is unknown', () => {
    expect(canChangeRole(null, 'member', 'admin')).toBe(false);
  });
});

describe('canRemoveMember', () => {
  it.each<[Role, Role, boolean]>([
    ['owner', 'owner', true],
    ['owner', 'admin', true],
    ['owner', 'guest', true],
    ['admin', 'owner', false],
    ['admin', 'admin', true],
    ['admin', 'member', true],
    ['admin', 'guest', true],
    ['member', 'member', false],
    ['member', 'guest', false],
    ['guest', 'member', false],
  ])('a %s removing a %s: %j', (viewer, role, allowed) => {
    expect(canRemoveMember(viewer, 'me', { id: 'them', role })).toBe(allowed);
  });

  it('never removes oneself, even as an owner', () => {
    expect(canRemoveMember('owner', 'me', { id: 'me', role: 'owner' })).toBe(false);
  });
});

describe('canManageMember and canSeeInvitePanel', () => {
  it.each<[Role | null, boolean, boolean]>([
    ['owner', true, true],
    ['admin', true, true],
    ['member', false, true],
    ['guest', false, false],
    [null, false, false],
  ])('a %s: manages others %j, sees the invite panel %j', (role, manages, panel) => {
    expect(canManageMember(role, 'me', 'them')).toBe(manages);
    expect(canManageMember(role, 'me', 'me')).toBe(false);
    expect(canSeeInvitePanel(role)).toBe(panel);
  });
});

describe('canSendInvite', () => {
  it.each([
    ['ada@example.com', true],
    ['  ada@example.com  ', true],
    ['@', true],
    ['ada.example.com', false],
    ['', false],
  ])('%j → %j', (email, ok) => {
    expect(canSendInvite(email)).toBe(ok);
  });
});

describe('peopleCount', () => {
  it.each([
    [0, '0 people in this space'],
    [1, '1 person in this space'],
    [12, '12 people in this space'],
  ])('%i → %j', (count, text) => {
    expect(peopleCount(count)).toBe(text);
  });
});
