import type { ChatApi } from '../ChatApi';
import { record, text } from '../shape';
import { getChecked, postIgnoringAnswer, segment } from './call';

// The chat service's calls about stored files. The upload itself is a multipart request with
// progress and is sent by the attachments code, at `uploadPath`.

/** The path (under the chat service) an attachment of `channelId` is uploaded to. */
export function uploadPath(channelId: string): string {
  return `/channels/${segment(channelId)}/attachments`;
}

/** Which stored form of a file to address. */
export type FileVariant = { variant: 'original' } | { variant: 'thumbnail'; width: number };

/** GET /attachments/{attachmentId}/url: a signed, expiring address of the file. */
export async function attachmentAddress(
  api: ChatApi,
  attachmentId: string,
  which: FileVariant,
): Promise<{ url: string; expiresAt: string }> {
  const query =
    which.variant === 'thumbnail'
      ? `variant=thumbnail&width=${Math.ceil(which.width)}`
      : 'variant=original';
  const path = `/attachments/${segment(attachmentId)}/url?${query}`;
  return getChecked(api, path, record({ url: text, expiresAt: text }));
}

/** POST /attachments/{attachmentId}/delete: drops an upload that was never sent. */
export function deleteAttachment(api: ChatApi, attachmentId: string): Promise<void> {
  return postIgnoringAnswer(api, `/attachments/${segment(attachmentId)}/delete`);
}
