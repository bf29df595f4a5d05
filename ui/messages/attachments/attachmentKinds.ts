import type { Attachment } from '../timeline/types';

const audioName = /\.(?:mp3|m4a|aac|wav|ogg|oga|opus|flac)$/i;
const imageTypes = new Set([
  'image/jpeg',
  'image/png',
  'image/gif',
  'image/webp',
  'image/avif',
  'image/heic',
  'image/heif',
]);

/** Whether an attachment plays as audio: an audio type, or a name with an audio extension. */
export function isAudio(attachment: Pick<Attachment, 'content_type' | 'filename'>): boolean {
  return (
    attachment.content_type.toLowerCase().startsWith('audio/') ||
    audioName.test(attachment.filename)
  );
}

/** Whether an attachment shows as an image tile: an image with a thumbnail or of a known type. */
export function isImage(
  attachment: Pick<Attachment, 'content_type' | 'thumbnail_content_type'>,
): boolean {
  const type = attachment.content_type.toLowerCase();
  if (!type.startsWith('image/')) return false;
  return Boolean(attachment.thumbnail_content_type) || imageTypes.has(type);
}

/** The tile of an image: at most 260 wide and 240 × its ratio, at 4:3 when a side is unknown. */
export function tileSize(attachment: Pick<Attachment, 'width' | 'height'>): {
  width: number;
  height: number;
} {
  const { width, height } = attachment;
  const ratio = width && height ? width / height : 4 / 3;
  const tileWidth = Math.min(260, 240 * ratio);
  return { width: Math.round(tileWidth), height: Math.round(tileWidth / ratio) };
}

/** How an attachment is shown. */
export type AttachmentView = 'audio' | 'image' | 'file';

/** Picks the view of an attachment; an image whose thumbnail failed becomes a file chip. */
export function attachmentView(attachment: Attachment, thumbnailFailed: boolean): AttachmentView {
  if (isAudio(attachment)) return 'audio';
  if (isImage(attachment) && !thumbnailFailed) return 'image';
  return 'file';
}
