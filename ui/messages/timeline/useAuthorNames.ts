import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { displayName } from '../../foundation/space/rules/displayName';
import type { Profile, SpaceMember } from '../../foundation/space/types';
import { authorName, profileRequestBatches } from './authorNames';
import { useTimelineServices } from './TimelineServicesContext';
import type { TimelineRow } from './types';

/**
 * The names of the rows' authors: members by their display name, others by names fetched once
 * per view in batches, and "Someone" for the rest.
 */
export function useAuthorNames(
  spaceId: string,
  members: readonly SpaceMember[],
  rows: readonly TimelineRow[],
): (userId: string) => string {
  const { chat } = useTimelineServices();
  const [fetched, setFetched] = useState<ReadonlyMap<string, string>>(new Map());
  const requested = useRef(new Set<string>());
  const memberNames = useMemo(
    () => new Map(members.map((member) => [member.user.id, displayName(member.user)])),
    [members],
  );
  const memberIds = useMemo(() => new Set(memberNames.keys()), [memberNames]);

  useEffect(() => {
    for (const batch of profileRequestBatches(rows, memberIds, requested.current)) {
      for (const id of batch) requested.current.add(id);
      chat
        .post<{ profiles?: Profile[] }>(`/spaces/${encodeURIComponent(spaceId)}/profiles`, {
          userIds: batch,
        })
        .then((answer) => {
          const named = (answer?.profiles ?? []).filter((p) => p.full_name);
          if (named.length === 0) return;
          setFetched((names) => {
            const next = new Map(names);
            for (const profile of named) next.set(profile.id, profile.full_name ?? '');
            return next;
          });
        })
        .catch(() => {
          // Forgotten as requested, so that a later change of the rows asks again.
          for (const id of batch) requested.current.delete(id);
        });
    }
  }, [chat, spaceId, rows, memberIds]);

  return useCallback(
    (userId: string) => authorName(userId, memberNames, fetched),
    [memberNames, fetched],
  );
}
