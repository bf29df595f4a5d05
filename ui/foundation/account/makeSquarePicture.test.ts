import { describe, expect, it, vi } from 'vitest';
import { centredSquare, makeSquarePicture, type Imaging } from './makeSquarePicture';

describe('centredSquare', () => {
  it.each([
    [400, 300, { x: 50, y: 0, side: 300 }],
    [300, 400, { x: 0, y: 50, side: 300 }],
    [96, 96, { x: 0, y: 0, side: 96 }],
  ])('of %d × %d', (w, h, expected) => {
    expect(centredSquare(w, h)).toEqual(expected);
  });
});

function imaging(fields: { decodes?: boolean; canvas?: boolean } = {}) {
  const close = vi.fn();
  const draw = vi.fn();
  const fake: Imaging = {
    decode: async () => {
      if (fields.decodes === false) throw new Error('bad');
      return { width: 400, height: 300, close };
    },
    canvas: () =>
      fields.canvas === false ? null : { draw, toJpeg: (q) => `data:image/jpeg;q=${q}` },
  };
  return { fake, close, draw };
}

const photo = new Blob(['x'], { type: 'image/png' });

describe('makeSquarePicture', () => {
  it('draws the centred square at 96 pixels and encodes JPEG at 0.75, releasing the bitmap', async () => {
    const { fake, close, draw } = imaging();
    expect(await makeSquarePicture(photo, fake)).toBe('data:image/jpeg;q=0.75');
    expect(draw).toHaveBeenCalledWith(expect.anything(), { x: 50, y: 0, side: 300 }, 96);
    expect(close).toHaveBeenCalled();
  });

  it.each([
    ['a text file', new Blob(['x'], { type: 'text/plain' }), {}, "That isn't an image."],
    ['an undecodable image', photo, { decodes: false }, "That image can't be read."],
    ['no drawing surface', photo, { canvas: false }, "That image can't be read."],
  ])('fails for %s', async (_name, file, fields, text) => {
    await expect(makeSquarePicture(file, imaging(fields).fake)).rejects.toThrow(text);
  });
});
