import { describe, expect, it } from 'vitest';
import { readUploadAnswer, uploadForm } from './uploadRequest';

const attachment = {
  id: 'a1',
  message_id: null,
  channel_id: 'c1',
  filename: 'a.png',
  content_type: 'image/png',
  size: 3,
  width: 2,
  height: 1,
  thumbnail_content_type: 'image/jpeg',
  thumbnail_size: 1,
  created_at: '2026-01-05T10:00:00Z',
};

describe('readUploadAnswer', () => {
  it.each([
    [413, '{"error":"Files can be up to 10 MB"}', 'Files can be up to 10 MB'],
    [500, '', 'The upload was refused. Please try again.'],
    [400, 'not json', 'The upload was refused. Please try again.'],
    [200, '{"nothing":1}', "Banterly got an answer it couldn't read. Please try again."],
  ])('refuses status %i with %j', (status, body, text) => {
    expect(() => readUploadAnswer(status, body)).toThrow(text);
  });

  it('yields the stored attachment', () => {
    expect(readUploadAnswer(200, JSON.stringify({ attachment }))).toEqual(attachment);
  });
});

describe('uploadForm', () => {
  it('sends the fields in order, sizes only when both are known, the thumbnail when there is one', () => {
    const data = new Blob(['abc']);
    const full = uploadForm({
      name: 'a.png',
      data,
      size: 3,
      type: 'image/png',
      width: 2,
      height: 1,
      thumbnail: new Blob(['t']),
    });
    expect([...full.keys()]).toEqual([
      'filename',
      'contentType',
      'width',
      'height',
      'file',
      'thumbnail',
    ]);
    expect((full.get('thumbnail') as File).name).toBe('thumbnail.jpg');
    expect((full.get('file') as File).name).toBe('a.png');
    const plain = uploadForm({ name: 'a.pdf', data, size: 3, type: 'application/pdf', width: 2 });
    expect([...plain.keys()]).toEqual(['filename', 'contentType', 'file']);
  });
});
