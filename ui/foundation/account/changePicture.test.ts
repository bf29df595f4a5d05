import { describe, expect, it, vi } from 'vitest';
import { ChatError } from '../chat/ChatError';
import { changePicture } from './changePicture';
import type { Imaging } from './makeSquarePicture';

const imaging: Imaging = {
  decode: async () => ({ width: 10, height: 10, close: () => {} }),
  canvas: () => ({ draw: () => {}, toJpeg: () => 'data:image/jpeg;base64,AA' }),
};
const photo = new Blob(['x'], { type: 'image/jpeg' });

describe('changePicture', () => {
  it('uploads, waits for the reload, then reports success', async () => {
    const steps: string[] = [];
    const api = { post: vi.fn(async (path: string) => void steps.push(path)) };
    const toast = vi.fn((text: string) => void steps.push(text));
    const refresh = vi.fn(async () => void steps.push('refresh'));
    await changePicture(photo, { api, refresh, toast, imaging });
    expect(api.post).toHaveBeenCalledWith('/profile/avatar', {
      dataUrl: 'data:image/jpeg;base64,AA',
    });
    expect(steps).toEqual(['/profile/avatar', 'refresh', 'Picture updated.']);
    expect(toast).toHaveBeenCalledWith('Picture updated.', 'success');
  });

  it.each([
    [
      'a file that is not an image',
      new Blob(['x'], { type: 'text/plain' }),
      null,
      "That isn't an image.",
    ],
    ['a failed upload', photo, new ChatError(0, "Can't reach Banterly."), "Can't reach Banterly."],
  ])('shows an error toast for %s without reloading', async (_name, file, failure, text) => {
    const api = { post: vi.fn(async () => (failure ? Promise.reject(failure) : null)) };
    const toast = vi.fn();
    const refresh = vi.fn(async () => {});
    await changePicture(file, { api, refresh, toast, imaging });
    expect(toast).toHaveBeenCalledWith(text, 'error');
    expect(refresh).not.toHaveBeenCalled();
  });
});
