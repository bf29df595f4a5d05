// Turns a chosen or dropped image into the small square JPEG used for pictures and icons.

/** Side of the square picture, in pixels. */
export const pictureSide = 96;

/** A failure with the text to show the person. */
export class PictureError extends Error {}

/** The largest centred square of a width × height image. */
export function centredSquare(
  width: number,
  height: number,
): { x: number; y: number; side: number } {
  const side = Math.min(width, height);
  return { x: (width - side) / 2, y: (height - side) / 2, side };
}

/** A decoded image that can be released. */
export interface Bitmap {
  width: number;
  height: number;
  close(): void;
}

/** The drawing operations the routine needs; the browser's by default. */
export interface Imaging {
  decode(file: Blob): Promise<Bitmap>;
  /** A white-filled square canvas, or null when no drawing surface can be had. */
  canvas(side: number): {
    draw(bitmap: Bitmap, source: { x: number; y: number; side: number }, side: number): void;
    toJpeg(quality: number): string;
  } | null;
}

/** The browser's image decoding and canvas. */
export const browserImaging: Imaging = {
  decode: (file) => createImageBitmap(file),
  canvas(side) {
    const canvas = document.createElement('canvas');
    canvas.width = side;
    canvas.height = side;
    const context = canvas.getContext('2d');
    if (!context) return null;
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, side, side);
    return {
      draw: (bitmap, source, to) =>
        context.drawImage(
          bitmap as unknown as CanvasImageSource,
          source.x,
          source.y,
          source.side,
          source.side,
          0,
          0,
          to,
          to,
        ),
      toJpeg: (quality) => canvas.toDataURL('image/jpeg', quality),
    };
  },
};

/** Makes a 96 × 96 JPEG data URL of the image's centred square on white, or fails with a text for the person. */
export async function makeSquarePicture(
  file: Blob,
  imaging: Imaging = browserImaging,
): Promise<string> {
  if (!file.type.startsWith('image/')) throw new PictureError("That isn't an image.");
  let bitmap: Bitmap;
  try {
    bitmap = await imaging.decode(file);
  } catch {
    throw new PictureError("That image can't be read.");
  }
  try {
    const canvas = imaging.canvas(pictureSide);
    if (!canvas) throw new PictureError("That image can't be read.");
    canvas.draw(bitmap, centredSquare(bitmap.width, bitmap.height), pictureSide);
    return canvas.toJpeg(0.75);
  } finally {
    bitmap.close();
  }
}
