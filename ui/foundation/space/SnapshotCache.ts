import type { SpaceEntry, SpaceSnapshot } from './types';

/** The part of the web view's local storage the cache uses; `window.localStorage` fits it. */
export interface SnapshotStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
  key(index: number): string | null;
  readonly length: number;
}

/** Tells whether a parsed value has the shape a caller expects, so stale or foreign data reads as missing. */
export type Accept<T> = (value: unknown) => value is T;

/** The prefix of every cache entry in local storage. */
export const snapshotPrefix = 'snapshot:';

/**
 * The cache keys: the user's spaces list, one space's snapshot, and the copy of their frame a
 * start paints before its scripts run (kept in local storage only, see `boot/frameCopy.ts`).
 */
export const snapshotKeys = {
  spaces: (userId: string) => `spaces-${userId}`,
  space: (userId: string, spaceId: string) => `space-${userId}-${spaceId}`,
  frame: (userId: string) => `frame-${userId}`,
};

/**
 * The last known data of each space, in memory in front of local storage, so a start or a
 * space switch paints at once. Storage that is full, missing or broken only stops persisting.
 */
export class SnapshotCache {
  private readonly memory = new Map<string, unknown>();

  constructor(private readonly storage: SnapshotStorage | null) {}

  /** Reads an entry now from memory, else from local storage (keeping it in memory); any failure reads as missing. */
  readNow<T>(key: string, accept: Accept<T>): T | undefined {
    if (this.memory.has(key)) {
      const value = this.memory.get(key);
      return accept(value) ? value : undefined;
    }
    const value = this.readStored(key);
    if (value === undefined || !accept(value)) return undefined;
    this.memory.set(key, value);
    return value;
  }

  /** Reads an entry like `readNow`, but answers later, going to local storage only after the current task. */
  async readLater<T>(key: string, accept: Accept<T>): Promise<T | undefined> {
    if (this.memory.has(key)) return this.readNow(key, accept);
    await Promise.resolve();
    return this.readNow(key, accept);
  }

  /** Keeps an entry in memory, then in local storage when it can. */
  write(key: string, value: unknown): void {
    this.memory.set(key, value);
    try {
      this.storage?.setItem(snapshotPrefix + key, JSON.stringify(value));
    } catch {
      // Full or unavailable storage: the memory copy still serves this run.
    }
  }

  /** Forgets every entry, in memory and in local storage (on sign-out). */
  clear(): void {
    this.memory.clear();
    this.removeStored(() => true);
  }

  /** Forgets every entry of anyone but `userId` (another person's session replaced theirs). */
  keepOnly(userId: string): void {
    const own = (key: string) =>
      key === snapshotKeys.spaces(userId) ||
      key === snapshotKeys.frame(userId) ||
      key.startsWith(snapshotKeys.space(userId, ''));
    for (const key of [...this.memory.keys()]) if (!own(key)) this.memory.delete(key);
    this.removeStored((key) => !own(key));
  }

  /** Removes the stored entries whose key (without the prefix) `drop` accepts. */
  private removeStored(drop: (key: string) => boolean): void {
    try {
      const storage = this.storage;
      if (!storage) return;
      const keys: string[] = [];
      for (let i = 0; i < storage.length; i++) {
        const key = storage.key(i);
        if (key?.startsWith(snapshotPrefix) && drop(key.slice(snapshotPrefix.length))) {
          keys.push(key);
        }
      }
      for (const key of keys) storage.removeItem(key);
    } catch {
      // Unreadable storage holds nothing this cache could read back either.
    }
  }

  /** Parses a stored entry; undefined when it is absent, unreadable or not JSON. */
  private readStored(key: string): unknown {
    try {
      const text = this.storage?.getItem(snapshotPrefix + key);
      return text == null ? undefined : (JSON.parse(text) as unknown);
    } catch {
      return undefined;
    }
  }
}

let shared: SnapshotCache | undefined;

/** The page's one cache over the web view's local storage, made on first use. */
export function sharedSnapshotCache(): SnapshotCache {
  shared ??= new SnapshotCache(browserStorage());
  return shared;
}

/** The web view's local storage, or null where reaching it is refused. */
function browserStorage(): SnapshotStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** Whether a value looks like a list of the user's spaces. */
export function isSpaceList(value: unknown): value is SpaceEntry[] {
  return Array.isArray(value) && value.every(hasId);
}

/** Whether a value looks like a cached `SpaceSnapshot`. */
export function isSpaceSnapshot(value: unknown): value is SpaceSnapshot {
  if (typeof value !== 'object' || value === null) return false;
  const snapshot = value as Record<string, unknown>;
  return (
    isSpaceList(snapshot.spaces) &&
    isListOf(snapshot.hubs, hasId) &&
    isListOf(snapshot.channels, hasId) &&
    isListOf(snapshot.members, (member) => isRecord(member) && hasId(member.user)) &&
    typeof snapshot.unreadNotifications === 'number' &&
    Number.isFinite(snapshot.unreadNotifications)
  );
}

function isListOf(value: unknown, check: (item: unknown) => boolean): boolean {
  return Array.isArray(value) && value.every(check);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

function hasId(value: unknown): boolean {
  return isRecord(value) && typeof value.id === 'string';
}
