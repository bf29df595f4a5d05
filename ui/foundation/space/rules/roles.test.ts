import { describe, expect, it } from 'vitest';
import { isAdministrative, isRole, roleLabel } from './roles';

describe('roles', () => {
  it.each([
    ['owner', 'Owner', true],
    ['admin', 'Admin', true],
    ['member', 'Member', false],
    ['guest', 'Guest', false],
  ] as const)('labels %s %s, administrative: %s', (role, label, administrative) => {
    expect(isRole(role)).toBe(true);
    expect(roleLabel(role)).toBe(label);
    expect(isAdministrative(role)).toBe(administrative);
  });

  it.each([null, undefined])('treats an unknown role (%s) as not administrative', (role) => {
    expect(isAdministrative(role)).toBe(false);
  });

  it.each(['Owner', 'toString', '', 7])('rejects %j as a role', (value) => {
    expect(isRole(value)).toBe(false);
  });
});
