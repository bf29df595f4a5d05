import type { ReactNode } from 'react';
import type { Profile } from '../../foundation/space/types';
import { PersonAvatar } from '../timeline/PersonAvatar';

/** One person in the details panel: picture, name, e-mail under a full name, and an action. */
export function MemberRow(props: {
  profile: Profile;
  name: string;
  isSelf?: boolean;
  action?: ReactNode;
}) {
  const { profile } = props;
  const showEmail = Boolean(profile.full_name?.trim() && profile.email);
  return (
    <li className="flex items-center gap-3 rounded-lg px-2 py-1.5">
      <PersonAvatar name={props.name} url={profile.avatar_url} size="sm" />
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-semibold">
          {props.isSelf ? `${props.name} (you)` : props.name}
        </p>
        {showEmail && <p className="truncate text-xs text-neutral-600">{profile.email}</p>}
      </div>
      {props.action}
    </li>
  );
}
