import type { TimelineRow } from './types';

/** Names of people who are not members are asked for in batches of at most this many. */
export const profileBatchSize = 100;

/** The name shown for a row's author: the member's name, a fetched name, or "Someone". */
export function authorName(
  userId: string,
  memberNames: ReadonlyMap<string, string>,
  fetchedNames: ReadonlyMap<string, string>,
): string {
  return memberNames.get(userId) ?? fetchedNames.get(userId) ?? 'Someone';
}

/** The name shown on one's own pending rows: one's member name, or "You". */
export function pendingAuthorName(ownMemberName: string | undefined): string {
  return ownMemberName ?? 'You';
}

/**
 * The authors and recent repliers of the rows who are not members and were not asked for yet,
 * in batches for the profiles call; nothing while the member list is empty.
 */
export function profileRequestBatches(
  rows: readonly TimelineRow[],
  memberIds: ReadonlySet<string>,
  requested: ReadonlySet<string>,
): string[][] {
  if (memberIds.size === 0) return [];
  const wanted = new Set<string>();
  for (const row of rows) {
    if (row.kind !== 'sent') continue;
    for (const id of [row.message.user_id, ...(row.message.recent_reply_user_ids ?? [])]) {
      if (!memberIds.has(id) && !requested.has(id)) wanted.add(id);
    }
  }
  const ids = [...wanted];
  const batches: string[][] = [];
  for (let i = 0; i < ids.length; i += profileBatchSize)
    batches.push(ids.slice(i, i + profileBatchSize));
  return batches;
}
