import { LastPlace } from '../shared/LastPlace';
import {
  isSpaceList,
  isSpaceSnapshot,
  snapshotKeys,
  type SnapshotCache,
} from '../space/SnapshotCache';
import { spaceToOpen } from '../spaces/spaceToOpen';
import { pickChannel } from './pickChannel';

/**
 * Where the page root leads from the cache alone: the space to open and, when its snapshot
 * knows the channel to show, that channel; null without a cached space (the spaces screen then
 * decides once the list arrives).
 */
export function startAddress(
  userId: string,
  cache: Pick<SnapshotCache, 'readNow'>,
  lastPlace: Pick<typeof LastPlace, 'space' | 'channel'> = LastPlace,
): string | null {
  const spaces = cache.readNow(snapshotKeys.spaces(userId), isSpaceList);
  const spaceId = spaces ? spaceToOpen(spaces, lastPlace.space()) : null;
  if (spaceId === null) return null;
  const snapshot = cache.readNow(snapshotKeys.space(userId, spaceId), isSpaceSnapshot);
  const channelId = snapshot ? pickChannel(snapshot.channels, lastPlace.channel(spaceId)) : null;
  return channelId ? `/s/${spaceId}/c/${channelId}` : `/s/${spaceId}`;
}

/** Whether a hash-router address is the page root ("", "#", "#/"), which a start opens on. */
export function isRootHash(hash: string): boolean {
  return hash === '' || hash === '#' || hash === '#/';
}

/**
 * Whether a start opens in a space (so the space frame is what it paints first): on an address
 * inside the app, or on the page root when the last user's cache holds a place to open. Else it
 * opens on the spaces screen, which paints before the frame's scripts are loaded.
 */
export function startsInSpace(
  hash: string,
  lastUser: string | null,
  cache: Pick<SnapshotCache, 'readNow'>,
): boolean {
  if (!isRootHash(hash)) return true;
  return lastUser !== null && startAddress(lastUser, cache) !== null;
}
