import type { Role } from '../types';

const labels: Record<Role, string> = {
  owner: 'Owner',
  admin: 'Admin',
  member: 'Member',
  guest: 'Guest',
};

/** Whether a text is one of the four roles. */
export function isRole(value: unknown): value is Role {
  return typeof value === 'string' && Object.hasOwn(labels, value);
}

/** The label shown for a role ("Owner", "Admin", "Member", "Guest"). */
export function roleLabel(role: Role): string {
  return labels[role];
}

/** Whether a role manages the space ("owner" or "admin"). */
export function isAdministrative(role: Role | null | undefined): boolean {
  return role === 'owner' || role === 'admin';
}
