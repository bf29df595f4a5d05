// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Attachment } from '../timeline/types';
import { AddressCache } from './addressCache';
import { attachmentView, tileSize } from './attachmentKinds';

const file = (fields: Partial<Attachment>): Attachment => ({
  id: 'a',
  message_id: 'm',
  channel_id: 'c',
  filename: 'file.bin',
  content_type: 'application/octet-stream',
  size: 10,
  width: null,
  height: null,
  thumbnail_content_type: null,
  thumbnail_size: null,
  created_at: '2026-01-05T10:00:00Z',
  ...fields,
});

describe('attachmentView', () => {
  it.each([
    ['an audio type', { content_type: 'audio/mpeg' }, false, 'audio'],
    ['an audio name of another type', { filename: 'Take 2.FLAC' }, false, 'audio'],
    ['a JPEG', { content_type: 'image/jpeg' }, false, 'image'],
    ['a GIF without thumbnail', { content_type: 'image/GIF' }, false, 'image'],
    [
      'an odd image with a thumbnail',
      { content_type: 'image/tiff', thumbnail_content_type: 'image/jpeg' },
      false,
      'image',
    ],
    ['an odd image without one', { content_type: 'image/tiff' }, false, 'file'],
    ['an image whose thumbnail failed', { content_type: 'image/png' }, true, 'file'],
    ['a PDF', { content_type: 'application/pdf', filename: 'a.pdf' }, false, 'file'],
  ])('shows %s as %s', (_name, fields, failed, view) => {
    expect(attachmentView(file(fields as Partial<Attachment>), failed)).toBe(view);
  });
});

describe('tileSize', () => {
  it.each([
    [null, null, 260, 195],
    [4000, 3000, 260, 195],
    [1000, 2000, 120, 240],
    [3000, 1000, 260, 87],
    [100, 100, 240, 240],
  ])('%s × %s is drawn %i × %i', (width, height, w, h) => {
    expect(tileSize({ width, height })).toEqual({ width: w, height: h });
  });
});

describe('AddressCache', () => {
  const now = Date.parse('2026-01-05T10:00:00Z');
  it('hands out an address until 20 seconds before it expires, per width rounded up', () => {
    const cache = new AddressCache();
    cache.set('a', 239.2, { url: 'u1', expiresAt: '2026-01-05T10:01:00Z' });
    expect(cache.get('a', 240, now)).toBe('u1');
    expect(cache.get('a', 480, now)).toBeNull();
    expect(cache.get('a', 240, now + 39_000)).toBe('u1');
    expect(cache.get('a', 240, now + 40_000)).toBeNull();
  });

  it('forgets every width of one attachment only', () => {
    const cache = new AddressCache();
    const later = { url: 'u', expiresAt: '2026-01-05T11:00:00Z' };
    cache.set('a', 100, later);
    cache.set('a', 200, later);
    cache.set('ab', 100, later);
    cache.forget('a');
    expect([cache.get('a', 100, now), cache.get('a', 200, now), cache.get('ab', 100, now)]).toEqual(
      [null, null, 'u'],
    );
  });
});
