import { textMatches } from '../../foundation/shared/textMatches';
import { displayName } from '../../foundation/space/rules/displayName';
import type { SpaceMember } from '../../foundation/space/types';

/** The text a person is found by: their display name, a space and their e-mail address. */
function searchText(member: SpaceMember): string {
  return `${displayName(member.user)} ${member.user.email ?? ''}`;
}

/** The members matching `filter` (accents and case ignored, every word), by display name. */
export function filterPeople(members: readonly SpaceMember[], filter: string): SpaceMember[] {
  const collator = new Intl.Collator();
  return members
    .filter((member) => textMatches(filter, searchText(member)))
    .sort((a, b) => collator.compare(displayName(a.user), displayName(b.user)));
}

/** The e-mail shown under a person's name: only when the name is not already the address. */
export function secondLine(member: SpaceMember): string | null {
  return member.user.full_name && member.user.email ? member.user.email : null;
}
