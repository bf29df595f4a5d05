import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fakeServices } from '../timeline/testServices';
import type { Attachment } from '../timeline/types';
import type { PreparedFile } from './prepareFile';
import { useUploadQueue } from './useUploadQueue';

const file = (name: string, size = 10) =>
  new File([new Uint8Array(size)], name, { type: 'application/pdf' });
const stored = (id: string, name: string): Attachment => ({
  id,
  message_id: null,
  channel_id: 'c1',
  filename: name,
  content_type: 'application/pdf',
  size: 10,
  width: null,
  height: null,
  thumbnail_content_type: null,
  thumbnail_size: null,
  created_at: '2026-01-05T10:00:00Z',
});

/** An uploader whose uploads finish only when the test says so. */
function controlledUploads() {
  const running = new Map<
    string,
    { progress: (p: number) => void; finish: () => void; fail: (text: string) => void }
  >();
  const upload = vi.fn(
    (_channelId: string, prepared: PreparedFile, onProgress: (p: number) => void) =>
      new Promise<Attachment>((resolve, reject) => {
        running.set(prepared.name, {
          progress: onProgress,
          finish: () => resolve(stored(`id-${prepared.name}`, prepared.name)),
          fail: (text) => reject(new Error(text)),
        });
      }),
  );
  return { upload, running };
}

function setUp() {
  const fake = fakeServices([]);
  const control = controlledUploads();
  Object.assign(fake.services, { upload: control.upload, codec: { decode: async () => null } });
  const hook = renderHook(() => useUploadQueue('c1'), { wrapper: fake.wrapper });
  return { ...fake, ...control, hook };
}

const states = (queue: ReturnType<typeof useUploadQueue>) =>
  queue.items.map((item) => `${item.name}:${item.status}:${Math.round(item.progress * 100)}`);

describe('useUploadQueue', () => {
  it('shows progress, then the finished upload ready to send', async () => {
    const { hook, running } = setUp();
    act(() => hook.result.current.addFiles([file('a.pdf')]));
    await waitFor(() => expect(running.has('a.pdf')).toBe(true));
    expect(hook.result.current.busy).toBe(true);
    act(() => running.get('a.pdf')!.progress(0.25));
    expect(states(hook.result.current)).toEqual(['a.pdf:uploading:25']);
    await act(async () => running.get('a.pdf')!.finish());
    expect(states(hook.result.current)).toEqual(['a.pdf:done:100']);
    expect(hook.result.current.ready.map((a) => a.id)).toEqual(['id-a.pdf']);
    expect(hook.result.current.busy).toBe(false);
  });

  it('blocks on a failure until it is retried', async () => {
    const { hook, running } = setUp();
    act(() => hook.result.current.addFiles([file('a.pdf')]));
    await waitFor(() => expect(running.has('a.pdf')).toBe(true));
    await act(async () =>
      running.get('a.pdf')!.fail('The upload failed. Check your connection and try again.'),
    );
    expect(hook.result.current.blocked).toBe(true);
    expect(hook.result.current.items[0]!.error).toBe(
      'The upload failed. Check your connection and try again.',
    );
    running.delete('a.pdf');
    act(() => hook.result.current.retry(hook.result.current.items[0]!.localId));
    await waitFor(() => expect(running.has('a.pdf')).toBe(true));
    await act(async () => running.get('a.pdf')!.finish());
    expect(hook.result.current.blocked).toBe(false);
    expect(states(hook.result.current)).toEqual(['a.pdf:done:100']);
  });

  it('refuses a file over 10 MB with its text, without uploading it', async () => {
    const { hook, upload } = setUp();
    act(() => hook.result.current.addFiles([file('big.pdf', 10 * 1024 * 1024 + 1)]));
    await waitFor(() => expect(hook.result.current.items[0]!.status).toBe('failed'));
    expect(hook.result.current.items[0]!.error).toBe('Files can be up to 10 MB');
    expect(upload).not.toHaveBeenCalled();
  });

  it('keeps ten files and says so when more are added', async () => {
    const { hook } = setUp();
    act(() => hook.result.current.addFiles(Array.from({ length: 8 }, (_, i) => file(`f${i}`))));
    act(() => hook.result.current.addFiles(['x', 'y', 'z', 'w'].map((n) => file(n))));
    expect(hook.result.current.items.map((item) => item.name).slice(8)).toEqual(['x', 'y']);
    expect(hook.result.current.pickError).toBe('A message can carry up to 10 files.');
  });

  it.each([
    ['while it uploads: deleted once it ends', true],
    ['once it is done: deleted at once', false],
  ])('removes an entry %s', async (_name, early) => {
    const { hook, running, services } = setUp();
    act(() => hook.result.current.addFiles([file('a.pdf')]));
    await waitFor(() => expect(running.has('a.pdf')).toBe(true));
    const { localId } = hook.result.current.items[0]!;
    if (early) act(() => hook.result.current.remove(localId));
    await act(async () => running.get('a.pdf')!.finish());
    if (!early) act(() => hook.result.current.remove(localId));
    expect(hook.result.current.items).toEqual([]);
    await waitFor(() =>
      expect(services.chat.post).toHaveBeenCalledWith('/attachments/id-a.pdf/delete', {}),
    );
  });

  it('clears the list after sending without deleting anything', async () => {
    const { hook, running, services } = setUp();
    act(() => hook.result.current.addFiles([file('a.pdf')]));
    await waitFor(() => expect(running.has('a.pdf')).toBe(true));
    await act(async () => running.get('a.pdf')!.finish());
    act(() => hook.result.current.clear());
    expect(hook.result.current.items).toEqual([]);
    expect(services.chat.post).not.toHaveBeenCalled();
  });
});
