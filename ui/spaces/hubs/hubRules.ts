import type { Hub, Role, SpaceMember } from '../../foundation/space/types';
import { isManager } from '../people/roleRules';

/** The two visibilities a hub form offers, with their labels and hints. */
export const hubVisibilities = [
  { value: 'public', label: 'Public', hint: 'Everyone in the space, apart from guests' },
  {
    value: 'private',
    label: 'Private',
    hint: 'Only people you add. Its channels can still be public or private within it',
  },
] as const;

/** Whether a person may edit, delete and run the people of a hub: its creator or a manager. */
export function canManageHub(
  role: Role | null,
  userId: string | null,
  hub: Pick<Hub, 'created_by'>,
): boolean {
  return isManager(role) || (userId !== null && hub.created_by === userId);
}

/** Whether a person may make a new hub: every known role but "guest". */
export function canMakeHub(role: Role | null): boolean {
  return role !== null && role !== 'guest';
}

/**
 * The people of the space who may be added to a hub: those not on its list (the list may not
 * have loaded yet), and for a public hub only guests, since everyone else already sees it.
 * Guests are offered only to those who may manage the hub.
 */
export function hubCandidates(
  members: readonly SpaceMember[],
  hubMemberIds: ReadonlySet<string> | null,
  visibility: Hub['visibility'],
  mayManage: boolean,
): SpaceMember[] {
  return members.filter((member) => {
    if (hubMemberIds?.has(member.user.id)) return false;
    if (member.role === 'guest') return mayManage;
    return visibility === 'private';
  });
}

/** « 0 channels », « 1 channel », « 3 channels ». */
export function channelCount(count: number): string {
  return `${count} ${count === 1 ? 'channel' : 'channels'}`;
}

/** The hint over a hub's people, by its visibility. */
export function hubPeopleHint(visibility: Hub['visibility']): string {
  return visibility === 'private'
    ? 'Only the people here can see this hub.'
    : 'Everyone in the space can see this hub, apart from guests. Guests listed here can see it too.';
}
