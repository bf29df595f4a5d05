import type { Role } from '../../foundation/space/types';

// Who may do what to whom in a space, as the screens offer it. The service enforces its own
// rules; these decide which controls show and which are enabled.

/** The roles a manager can give on the People screen, in the order they are offered. */
export const assignableRoles = ['owner', 'admin', 'member'] as const;

/** A role the role sheet can give. */
export type AssignableRole = (typeof assignableRoles)[number];

/** The hint under each role the sheet offers. */
export const roleHints: Record<AssignableRole, string> = {
  owner: 'Everything, including deleting the space',
  admin: 'Manages members, invites and hubs',
  member: 'Reads public channels and starts conversations',
};

/** Whether a role manages the space ("owner" or "admin"). */
export function isManager(role: Role | null | undefined): boolean {
  return role === 'owner' || role === 'admin';
}

/** Whether the viewer may open "Manage" on a member: a manager, and not on their own row. */
export function canManageMember(
  viewerRole: Role | null,
  viewerId: string | null,
  memberId: string,
): boolean {
  return isManager(viewerRole) && viewerId !== memberId;
}

/** Whether the viewer may move a member from `from` to `to`; only owners make or unmake owners. */
export function canChangeRole(viewerRole: Role | null, from: Role, to: Role): boolean {
  if (!isManager(viewerRole)) return false;
  if (from === 'owner' || to === 'owner') return viewerRole === 'owner';
  return true;
}

/** Whether the viewer may remove a member: never themselves, and an owner only by an owner. */
export function canRemoveMember(
  viewerRole: Role | null,
  viewerId: string | null,
  member: { id: string; role: Role },
): boolean {
  if (!isManager(viewerRole) || member.id === viewerId) return false;
  return member.role !== 'owner' || viewerRole === 'owner';
}

/** Whether the viewer sees the invite panel ("Invite people"): everyone but guests. */
export function canSeeInvitePanel(viewerRole: Role | null): boolean {
  return viewerRole !== null && viewerRole !== 'guest';
}

/** Whether an address may be sent as an invitation: the UI asks only for an at sign. */
export function canSendInvite(email: string): boolean {
  return email.includes('@');
}

/** The People screen's subtitle: « 1 person in this space », « 4 people in this space ». */
export function peopleCount(count: number): string {
  return `${count} ${count === 1 ? 'person' : 'people'} in this space`;
}
