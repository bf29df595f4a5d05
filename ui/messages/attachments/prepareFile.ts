import { Limits } from '../../foundation/shared/Limits';

/** A file ready to upload: possibly scaled down, with a thumbnail when it is a photo. */
export interface PreparedFile {
  name: string;
  data: Blob;
  size: number;
  type: string;
  width?: number;
  height?: number;
  /** JPEG data of the thumbnail. */
  thumbnail?: Blob;
}

/** A decoded image, whatever the platform's picture object is. */
export interface DecodedImage {
  width: number;
  height: number;
}

/** The platform's image decoding and encoding. */
export interface ImageCodec {
  /** Decodes an image, or null when it can't be. */
  decode: (data: Blob) => Promise<DecodedImage | null>;
  /** Draws the image at a size and encodes it; null when the encoder yields nothing. */
  encode: (
    image: DecodedImage,
    width: number,
    height: number,
    type: 'image/jpeg' | 'image/png',
    quality: number,
  ) => Promise<Blob | null>;
}

/** The texts of preparation and upload failures. */
export const uploadTexts = {
  unreadable: "That file can't be read.",
  badImage: "That image can't be read.",
  tooLarge: 'Files can be up to 10 MB',
  tooMany: (n: number) => `A message can carry up to ${n} files.`,
} as const;

const preparedTypes = new Set(['image/jpeg', 'image/png', 'image/webp']);
const mainSide = 2000;
const thumbnailSide = 480;

/** The size of a picture scaled so its longer side is at most `longest`, never enlarged. */
export function scaledSize(
  width: number,
  height: number,
  longest: number,
): { width: number; height: number } {
  const scale = Math.min(1, longest / Math.max(width, height));
  return { width: Math.round(width * scale), height: Math.round(height * scale) };
}

/** A file name with its last extension replaced (or one added when it has none). */
export function withExtension(name: string, extension: string): string {
  const dot = name.lastIndexOf('.');
  return `${dot > 0 ? name.slice(0, dot) : name}.${extension}`;
}

/**
 * Prepares a file for upload: JPEG, PNG and WebP photos are scaled to at most 2000 pixels (kept
 * only when smaller than the source) and given a 480-pixel JPEG thumbnail; anything else goes
 * unchanged.
 */
export async function prepareFile(
  file: File | null | undefined,
  codec: ImageCodec,
): Promise<PreparedFile> {
  if (!file) throw new Error(uploadTexts.unreadable);
  const type = file.type.toLowerCase() || 'application/octet-stream';
  const unchanged: PreparedFile = { name: file.name, data: file, size: file.size, type };
  if (!preparedTypes.has(type)) return unchanged;
  const image = await codec.decode(file).catch(() => null);
  if (!image) return unchanged;
  const mainType = type === 'image/png' ? 'image/png' : 'image/jpeg';
  const main = scaledSize(image.width, image.height, mainSide);
  const small = scaledSize(image.width, image.height, thumbnailSide);
  const picture = await codec.encode(image, main.width, main.height, mainType, 0.8);
  const thumbnail = await codec.encode(image, small.width, small.height, 'image/jpeg', 0.7);
  if (!picture || !thumbnail) throw new Error(uploadTexts.badImage);
  if (picture.size >= file.size) {
    return { ...unchanged, width: image.width, height: image.height, thumbnail };
  }
  return {
    name: withExtension(file.name, mainType === 'image/png' ? 'png' : 'jpg'),
    data: picture,
    size: picture.size,
    type: mainType,
    width: main.width,
    height: main.height,
    thumbnail,
  };
}

/** Whether a prepared file is over the size a message may carry. */
export function isTooLarge(prepared: Pick<PreparedFile, 'size'>): boolean {
  return prepared.size > Limits.attachmentBytes;
}
