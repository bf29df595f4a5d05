import type { DecodedImage, ImageCodec } from './prepareFile';

interface BitmapImage extends DecodedImage {
  bitmap: ImageBitmap;
}

/** Decodes with the web view's image decoder and encodes through a 2D drawing surface. */
export const canvasCodec: ImageCodec = {
  async decode(data) {
    if (typeof createImageBitmap !== 'function') return null;
    const bitmap = await createImageBitmap(data);
    return { width: bitmap.width, height: bitmap.height, bitmap } as BitmapImage;
  },
  encode(image, width, height, type, quality) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) return Promise.resolve(null);
    context.drawImage((image as BitmapImage).bitmap, 0, 0, width, height);
    return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
  },
};
