// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isTooLarge, prepareFile, type ImageCodec } from './prepareFile';

const MB = 1024 * 1024;

/** A file of `size` bytes without real content. */
function aFile(name: string, type: string, size: number): File {
  return new File([new Uint8Array(size)], name, { type });
}

/** A codec whose images are `width` × `height` and whose encodings have the given sizes. */
function codec(
  image: { width: number; height: number } | null,
  sizes: { main: number | null; thumbnail: number | null },
): ImageCodec & { calls: [number, number, string, number][] } {
  const calls: [number, number, string, number][] = [];
  return {
    calls,
    decode: async () => image,
    encode: async (_image, width, height, type, quality) => {
      calls.push([width, height, type, quality]);
      const size = quality === 0.7 ? sizes.thumbnail : sizes.main;
      return size === null ? null : new Blob([new Uint8Array(size)], { type });
    },
  };
}

describe('prepareFile', () => {
  const photo = { width: 4000, height: 3000 };

  it.each([
    ['no file', undefined, "That file can't be read."],
    [
      'an image whose encoder yields nothing',
      aFile('a.jpg', 'image/jpeg', 100),
      "That image can't be read.",
    ],
  ])('refuses %s', async (_name, file, text) => {
    await expect(prepareFile(file, codec(photo, { main: null, thumbnail: 10 }))).rejects.toThrow(
      text,
    );
  });

  it.each([
    ['a PDF', aFile('a.pdf', 'application/pdf', 12 * MB)],
    ['a GIF', aFile('a.gif', 'image/gif', 50)],
    ['a HEIC photo', aFile('a.heic', 'image/heic', 50)],
    ['a file without a type', aFile('notes', '', 5)],
  ])('sends %s unchanged, without size or thumbnail', async (_name, file) => {
    const prepared = await prepareFile(file, codec(photo, { main: 1, thumbnail: 1 }));
    expect(prepared).toMatchObject({ name: file.name, data: file, size: file.size });
    expect(prepared.type).toBe(file.type || 'application/octet-stream');
    expect(prepared.thumbnail).toBeUndefined();
    expect(prepared.width).toBeUndefined();
  });

  it('sends a photo that does not decode unchanged', async () => {
    const file = aFile('a.jpg', 'image/jpeg', 100);
    expect((await prepareFile(file, codec(null, { main: 1, thumbnail: 1 }))).data).toBe(file);
  });

  it('scales a 12 MB photo to 2000 pixels, renames it and makes a 480-pixel thumbnail', async () => {
    const file = aFile('Beach.photo.webp', 'image/webp', 12 * MB);
    const fake = codec(photo, { main: 3 * MB, thumbnail: 40_000 });
    const prepared = await prepareFile(file, fake);
    expect(prepared).toMatchObject({ name: 'Beach.photo.jpg', size: 3 * MB, type: 'image/jpeg' });
    expect([prepared.width, prepared.height]).toEqual([2000, 1500]);
    expect(prepared.thumbnail?.size).toBe(40_000);
    expect(fake.calls).toEqual([
      [2000, 1500, 'image/jpeg', 0.8],
      [480, 360, 'image/jpeg', 0.7],
    ]);
    expect(isTooLarge(prepared)).toBe(false);
  });

  it('keeps a small PNG whose re-encoding is larger, with its own size and a thumbnail', async () => {
    const file = aFile('icon.png', 'image/png', 1000);
    const fake = codec({ width: 64, height: 32 }, { main: 1500, thumbnail: 300 });
    const prepared = await prepareFile(file, fake);
    expect(prepared).toMatchObject({ name: 'icon.png', data: file, width: 64, height: 32 });
    expect(prepared.thumbnail?.size).toBe(300);
    expect(fake.calls[0]).toEqual([64, 32, 'image/png', 0.8]);
  });

  it.each([
    [10 * MB, false],
    [10 * MB + 1, true],
  ])('counts %i bytes as too large: %s', (size, expected) => {
    expect(isTooLarge({ size })).toBe(expected);
  });
});
