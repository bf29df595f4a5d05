import { PersonAvatar } from '../../messages/timeline/PersonAvatar';
import { displayName } from '../../foundation/space/rules/displayName';
import type { SpaceMember } from '../../foundation/space/types';
import { secondLine } from './peopleFilter';

/** A person as a row shows them: picture, name (with " (you)" for oneself) and e-mail below. */
export function PersonLabel(props: { member: SpaceMember; self?: boolean }) {
  const name = displayName(props.member.user);
  const email = secondLine(props.member);
  return (
    <span className="flex min-w-0 flex-1 items-center gap-3 text-left">
      <PersonAvatar name={name} url={props.member.user.avatar_url} size="md" />
      <span className="flex min-w-0 flex-col">
        <span className="truncate text-sm font-semibold">
          {name}
          {props.self && <span className="font-normal text-neutral-600"> (you)</span>}
        </span>
        {email && <span className="truncate text-xs text-neutral-600">{email}</span>}
      </span>
    </span>
  );
}
