// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { sendMessage } from '../../foundation/chat/endpoints/channels';
import {
  confirmedMessage,
  makeUuid,
  newPendingMessage,
  outgoingMessage,
  setPendingStatus,
  settlePending,
} from './pending';
import { aMessage, aPending } from './testMessages';

const file = {
  id: 'f1',
  message_id: null,
  channel_id: 'c1',
  filename: 'a.txt',
  content_type: 'text/plain',
  size: 1,
  width: null,
  height: null,
  thumbnail_content_type: null,
  thumbnail_size: null,
  created_at: '2026-01-05T10:00:00.000Z',
};

describe('makeUuid', () => {
  it('shapes a version-4 UUID from random digits without a platform generator', () => {
    let n = 0;
    const uuid = makeUuid(() => (n += 0.37) % 1);
    expect(uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it('uses the platform generator when there is one', () => {
    expect(makeUuid()).toMatch(/^[0-9a-f-]{36}$/);
  });
});

describe('pending messages', () => {
  it('builds a sending entry keyed by its client id', () => {
    const item = newPendingMessage(
      { body: '! hi', mentionUserIds: ['u2'], attachments: [] },
      'root',
      'k1',
      new Date('2026-01-05T10:00:00Z'),
    );
    expect(item).toMatchObject({
      body: '! hi',
      clientId: 'k1',
      tempId: 'k1',
      parentId: 'root',
      status: 'sending',
      created_at: '2026-01-05T10:00:00.000Z',
    });
  });

  it('retries with the same client id after a failure', () => {
    const failed = setPendingStatus(
      [aPending({ clientId: 'k1' }), aPending({ clientId: 'k2' })],
      'k1',
      'failed',
    );
    expect(failed.map((p) => p.status)).toEqual(['failed', 'sending']);
    const retried = setPendingStatus(failed, 'k1', 'sending');
    expect(outgoingMessage(retried[0]!)).toMatchObject({ clientId: 'k1' });
  });

  it.each([
    ['removes the entry with the client id', 'k1', ['k2']],
    ['ignores an empty client id', '', ['k1', 'k2']],
    ['ignores a missing client id', null, ['k1', 'k2']],
    ['ignores an unknown client id', 'zz', ['k1', 'k2']],
  ])('settle %s', (_name, clientId, expected) => {
    const settled = settlePending(
      [aPending({ clientId: 'k1' }), aPending({ clientId: 'k2' })],
      clientId,
    );
    expect(settled.map((p) => p.clientId)).toEqual(expected);
  });

  it.each([
    [
      'leaves parentId out at the top level',
      null,
      { body: 'draft', clientId: 'k', mentionUserIds: [], attachmentIds: ['f1'] },
    ],
    [
      'sends parentId in a thread',
      'root',
      { body: 'draft', clientId: 'k', parentId: 'root', mentionUserIds: [], attachmentIds: ['f1'] },
    ],
  ])('request body %s', async (_name, parentId, expected) => {
    const post = vi.fn(async () => ({ message: aMessage({ id: 'm' }) }));
    const api = { post } as unknown as ChatApi;
    const item = aPending({ clientId: 'k', parentId, attachments: [file] });
    await sendMessage(api, 'c1', outgoingMessage(item));
    expect(post).toHaveBeenCalledWith('/channels/c1/messages', expected);
  });

  it('puts the pending files into a confirmed message that lists none', () => {
    const item = aPending({ clientId: 'k', attachments: [file] });
    expect(confirmedMessage(item, aMessage({ id: 'm' })).message_attachment).toEqual([file]);
    const withOwn = aMessage({ id: 'm', message_attachment: [{ ...file, id: 'f2' }] });
    expect(confirmedMessage(item, withOwn)).toBe(withOwn);
  });
});
