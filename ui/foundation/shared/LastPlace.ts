import { LocalStore } from './LocalStore';

/** Remembers the last space opened and the last channel opened in each space. */
export const LastPlace = {
  /** Remembers `spaceId` as the space last opened. */
  rememberSpace(spaceId: string): void {
    LocalStore.set('last-space', spaceId);
  },
  /** The space last opened, or null. */
  space(): string | null {
    return LocalStore.get('last-space');
  },
  /** Remembers `channelId` as the channel last opened in `spaceId`. */
  rememberChannel(spaceId: string, channelId: string): void {
    LocalStore.set(`last-channel:${spaceId}`, channelId);
  },
  /** Forgets the channel remembered for `spaceId` (one the user left), if it is `channelId`. */
  forgetChannel(spaceId: string, channelId: string): void {
    if (LocalStore.get(`last-channel:${spaceId}`) === channelId) {
      LocalStore.clear(`last-channel:${spaceId}`);
    }
  },
  /** The channel last opened in `spaceId`, or null. */
  channel(spaceId: string): string | null {
    return LocalStore.get(`last-channel:${spaceId}`);
  },
};
