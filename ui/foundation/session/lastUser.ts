import { frameCopyKey } from '../boot/frameCopy';
import { isRootHash } from '../routes/startAddress';
import { LocalStore } from '../shared/LocalStore';
import { isSpaceList, snapshotKeys, type SnapshotCache } from '../space/SnapshotCache';

/**
 * The id of the person whose session this page last read or signed in (not a secret): whose
 * cached frame a start may paint before the keychain is read. Set only once a session of that
 * person has been read, forgotten before any sign-out and whenever no session is found.
 */
export const LastUser = {
  get(): string | null {
    const id = LocalStore.get('last-user');
    return id === '' ? null : id;
  },
  remember(userId: string): void {
    LocalStore.set('last-user', userId);
  },
  /** Forgets the last user, and every copy of a frame that a start would have painted. */
  forget(): void {
    LocalStore.clear('last-user');
    LocalStore.clearPrefix(frameCopyKey(''));
  },
};

/**
 * Whose first screen a start paints before the session is read: the last user's, when the start
 * opens on the page root and the cache holds their spaces list (their frame when it holds a place
 * of theirs to open, else the spaces screen, for someone in no space yet); else no one's (the
 * start waits for the session).
 */
export function cachedStartUser(
  lastUser: string | null,
  hash: string,
  cache: Pick<SnapshotCache, 'readNow'>,
): string | null {
  if (!lastUser || !isRootHash(hash)) return null;
  return cache.readNow(snapshotKeys.spaces(lastUser), isSpaceList) ? lastUser : null;
}

/** What the page does once the session has been read (or has changed). */
export interface Settled {
  /** The last user to keep: the session's person, or null without a session. */
  lastUser: string | null;
  /** Whether the cached data of everyone but the session's person is erased. */
  keepOnlySessionUser: boolean;
  /** Whether the address goes back to the page root: the frame painted was someone else's. */
  leaveAddress: boolean;
}

/**
 * Decides what follows the session read. `painted` is the person whose cached frame is on the
 * screen (null when none is), `remembered` the last user on record. The same person carries on;
 * no session forgets the last user (the sign-in screen replaces the frame); another person's
 * session erases every other person's cache and leaves the painted person's address.
 */
export function settleSession(
  painted: string | null,
  remembered: string | null,
  sessionUser: string | null,
): Settled {
  if (sessionUser === null) {
    return { lastUser: null, keepOnlySessionUser: false, leaveAddress: false };
  }
  return {
    lastUser: sessionUser,
    keepOnlySessionUser: remembered !== sessionUser,
    leaveAddress: painted !== null && painted !== sessionUser,
  };
}
