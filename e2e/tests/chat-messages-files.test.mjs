// Uploads: the multipart form, the per-file limit, content that does not match its declared
// type, thumbnails, signed addresses, deleting unsent uploads, and files of deleted messages.

import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { DEMO, startBackend } from '../lib/backend.mjs';
import { person, uuid } from '../lib/chat-messages.mjs';

let backend;
const people = {};
const { general } = DEMO.channels;

const PNG = Buffer.from(
  '89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
    '1f15c4890000000d4944415478da63f8cfc0f01f0005000201a5d6c0a10000000049454e44ae426082',
  'hex',
);
const JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(60, 1)]);
const PDF = Buffer.from('%PDF-1.4\n% a test\n');

before(async () => {
  backend = await startBackend({ port: 0, seed: true });
  for (const name of ['ann', 'cara', 'finn']) people[name] = await person(backend.url, name);
});
after(async () => {
  await backend?.stop();
});

/** Builds the upload form in the order the UI sends it. */
function form({
  filename = 'pixel.png',
  contentType = 'image/png',
  width,
  height,
  data = PNG,
  thumbnail,
} = {}) {
  const f = new FormData();
  f.append('filename', filename);
  f.append('contentType', contentType);
  if (width !== undefined) f.append('width', String(width));
  if (height !== undefined) f.append('height', String(height));
  f.append('file', new Blob([data], { type: contentType }), filename);
  if (thumbnail)
    f.append('thumbnail', new Blob([thumbnail], { type: 'image/jpeg' }), 'thumbnail.jpg');
  return f;
}

const upload = (who, options, channel = general) =>
  people[who].call('POST', `/channels/${channel}/attachments`, form(options));

describe('uploading', () => {
  it('stores a picture with its size and thumbnail', async () => {
    const res = await upload('ann', { width: 1, height: 1, thumbnail: JPEG });
    assert.equal(res.status, 200, JSON.stringify(res.body));
    const a = res.body.attachment;
    assert.deepEqual(
      [
        a.filename,
        a.content_type,
        a.size,
        a.width,
        a.height,
        a.thumbnail_content_type,
        a.thumbnail_size,
        a.message_id,
        a.channel_id,
      ],
      ['pixel.png', 'image/png', PNG.length, 1, 1, 'image/jpeg', JPEG.length, null, general],
    );
  });

  const REFUSED = [
    [
      'a file over 10 MB',
      {
        filename: 'big.bin',
        contentType: 'application/octet-stream',
        data: Buffer.alloc(10485761),
      },
      400,
      'Files can be up to 10 MB',
    ],
    ['a PDF declared as a PNG', { data: PDF }, 400, "That file isn't what its type says it is."],
    [
      'a PNG declared as a PDF',
      { filename: 'x.pdf', contentType: 'application/pdf' },
      400,
      "That file isn't what its type says it is.",
    ],
    [
      'a thumbnail that is no JPEG',
      { thumbnail: PNG },
      400,
      'The thumbnail must be a JPEG picture of up to 10 MB.',
    ],
    [
      'a width without a height',
      { width: 10 },
      400,
      'Width and height must both be whole numbers above 0.',
    ],
    ['a blank file name', { filename: ' ' }, 400, 'Give the file a name of up to 255 characters.'],
  ];
  for (const [what, options, status, error] of REFUSED) {
    it(`refuses ${what}`, async () => {
      const res = await upload('ann', options);
      assert.equal(res.status, status);
      assert.equal(res.body.error, error);
    });
  }

  it('refuses a body that is not a form and an upload to a channel one cannot read', async () => {
    const res = await people.ann.post(`/channels/${general}/attachments`, { file: 'x' });
    assert.equal(res.status, 400);
    assert.equal(res.body.error, 'Send the file as a multipart form.');
    assert.equal((await upload('finn', {})).status, 404);
  });
});

describe('addresses and deletion', () => {
  it('signs addresses for the uploader, then for readers once sent, and stops after deletion', async () => {
    const pdf = (
      await upload('ann', { filename: 'plan.pdf', contentType: 'application/pdf', data: PDF })
    ).body.attachment;
    assert.equal(
      (await people.cara.get(`/attachments/${pdf.id}/url?variant=original`)).status,
      404,
    );
    const own = await people.ann.get(`/attachments/${pdf.id}/url?variant=original`);
    assert.equal(own.status, 200);
    assert.ok(own.body.expiresAt > new Date().toISOString());

    const msg = (
      await people.ann.post(`/channels/${general}/messages`, {
        body: '',
        clientId: uuid(),
        attachmentIds: [pdf.id],
      })
    ).body.message;
    assert.equal(msg.message_attachment[0].id, pdf.id);
    const got = await people.cara.get(`/attachments/${pdf.id}/url?variant=original`);
    assert.equal(got.status, 200);
    const file = await fetch(got.body.url);
    assert.equal(file.status, 200);
    assert.match(file.headers.get('content-disposition'), /^attachment;/);
    assert.equal(Buffer.from(await file.arrayBuffer()).toString(), PDF.toString());
    assert.equal(
      (await people.cara.get(`/attachments/${pdf.id}/url?variant=thumbnail&width=200`)).status,
      404,
    );
    assert.equal((await people.ann.post(`/attachments/${pdf.id}/delete`)).status, 409);

    assert.equal((await people.ann.post(`/messages/${msg.id}/delete`)).status, 200);
    assert.equal((await fetch(got.body.url)).status, 404);
    assert.equal(
      (await people.cara.get(`/attachments/${pdf.id}/url?variant=original`)).status,
      404,
    );
  });

  it('serves a thumbnail inline at a width and refuses an unknown variant', async () => {
    const pic = (await upload('ann', { width: 1, height: 1, thumbnail: JPEG })).body.attachment;
    const thumb = await people.ann.get(`/attachments/${pic.id}/url?variant=thumbnail&width=240`);
    const res = await fetch(thumb.body.url);
    assert.equal(res.headers.get('content-type'), 'image/jpeg');
    assert.match(res.headers.get('content-disposition'), /^inline;/);
    assert.equal((await people.ann.get(`/attachments/${pic.id}/url?variant=huge`)).status, 400);
  });

  it('deletes an unsent upload only for its uploader', async () => {
    const pic = (await upload('ann', {})).body.attachment;
    assert.equal((await people.cara.post(`/attachments/${pic.id}/delete`)).status, 404);
    assert.equal((await people.ann.post(`/attachments/${pic.id}/delete`)).status, 200);
    const res = await people.ann.post(`/channels/${general}/messages`, {
      body: 'with a deleted file',
      clientId: uuid(),
      attachmentIds: [pic.id],
    });
    assert.equal(res.status, 400);
  });
});
