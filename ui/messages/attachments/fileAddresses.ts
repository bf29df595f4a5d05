import type { ChatApi } from '../../foundation/chat/ChatApi';
import { attachmentAddress } from '../../foundation/chat/endpoints/files';
import { AddressCache } from './addressCache';

/** The download addresses of attachments: thumbnails cached, originals asked for each time. */
export interface FileAddresses {
  /** A thumbnail address for a tile `width` device pixels wide. */
  thumbnail: (attachmentId: string, width: number) => Promise<string>;
  /** The original file's address. */
  original: (attachmentId: string) => Promise<string>;
  /** Drops the cached addresses of an attachment whose thumbnail failed to load. */
  forget: (attachmentId: string) => void;
}

/** The attachments' addresses through the chat service. */
export function fileAddresses(api: ChatApi, now: () => number = Date.now): FileAddresses {
  const cache = new AddressCache();
  return {
    async thumbnail(attachmentId, width) {
      const cached = cache.get(attachmentId, width, now());
      if (cached) return cached;
      const address = await attachmentAddress(api, attachmentId, { variant: 'thumbnail', width });
      cache.set(attachmentId, width, address);
      return address.url;
    },
    async original(attachmentId) {
      return (await attachmentAddress(api, attachmentId, { variant: 'original' })).url;
    },
    forget: (attachmentId) => cache.forget(attachmentId),
  };
}
