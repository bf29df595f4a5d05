import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { settle } from '../../foundation/realtime/fakeBackend';
import { aMessage } from './testMessages';
import { fakeServices, manyMessages } from './testServices';
import { useChannelTimeline } from './useChannelTimeline';

const draft = { body: 'hello', mentionUserIds: [], attachments: [] };

async function openTimeline(stored = manyMessages(3)) {
  const fake = fakeServices(stored);
  const hook = renderHook(() => useChannelTimeline({ channelId: 'c1', known: true }), {
    wrapper: fake.wrapper,
  });
  await waitFor(() => expect(hook.result.current.loading).toBe(false));
  await act(settle);
  return { ...fake, hook };
}

describe('useChannelTimeline', () => {
  it('shows a message once when its realtime echo arrives before the send answer', async () => {
    const { services, backend, hook } = await openTimeline();
    let answer: (value: unknown) => void = () => undefined;
    services.chat.post.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    act(() => hook.result.current.send(draft));
    const pending = hook.result.current.pending[0]!;
    expect(pending.status).toBe('sending');
    const stored = aMessage({
      id: 'new',
      body: 'hello',
      client_id: pending.clientId,
      created_at: '2027-01-01T00:00:00.000Z',
    });
    act(() => backend.last('channel:c1').send('message.created', stored));
    expect(hook.result.current.pending).toEqual([]);
    await act(async () => answer({ message: stored }));
    expect(hook.result.current.messages.filter((m) => m.id === 'new')).toHaveLength(1);
    expect(hook.result.current.pending).toEqual([]);
  });

  it('marks a failed send and retries it with the same client id', async () => {
    const { services, hook } = await openTimeline();
    services.chat.post.mockRejectedValueOnce(new Error('offline'));
    await act(async () => hook.result.current.send(draft));
    const failed = hook.result.current.pending[0]!;
    expect(failed.status).toBe('failed');
    const stored = aMessage({ id: 'new', client_id: failed.clientId });
    services.chat.post.mockResolvedValueOnce({ message: stored });
    await act(async () => hook.result.current.retry(failed));
    const bodies = services.chat.post.mock.calls.map((call) => (call as unknown[])[1]);
    expect(bodies).toEqual([
      { body: 'hello', clientId: failed.clientId, mentionUserIds: [], attachmentIds: [] },
      { body: 'hello', clientId: failed.clientId, mentionUserIds: [], attachmentIds: [] },
    ]);
    expect(hook.result.current.pending).toEqual([]);
    expect(hook.result.current.messages.map((m) => m.id)).toContain('new');
  });

  it('pages back through every message without gaps or doubles', async () => {
    const { hook } = await openTimeline(manyMessages(120));
    expect(hook.result.current.messages).toHaveLength(50);
    for (let i = 0; i < 3; i += 1) await act(() => hook.result.current.loadOlder());
    const ids = hook.result.current.messages.map((m) => m.id);
    expect(new Set(ids).size).toBe(120);
    expect(hook.result.current.hasMore).toBe(false);
  });

  it('replaces the list when more than a page arrived while away', async () => {
    const stored = manyMessages(60);
    const { hook, services } = await openTimeline(stored.slice(10));
    const newer = manyMessages(200).slice(0, 60);
    services.reads.channelPage.mockResolvedValueOnce({
      messages: newer.slice(0, 50),
      hasMore: true,
    });
    await act(() => hook.result.current.reload());
    expect(hook.result.current.messages.map((m) => m.id)).toEqual(
      newer.slice(0, 50).map((m) => m.id),
    );
  });

  it.each([
    ['an old message of the channel', 'm0005', 'found'],
    ['a reply', 'reply', 'gone'],
    ['a message of another channel', 'elsewhere', 'gone'],
    ['a message that does not exist', 'nothing', 'gone'],
  ])('answers a jump to %s with "%s"', async (_, id, outcome) => {
    const stored = [
      ...manyMessages(200),
      aMessage({ id: 'reply', parent_id: 'm0100' }),
      aMessage({ id: 'elsewhere', channel_id: 'c2' }),
    ];
    const { hook } = await openTimeline(stored);
    let answer: string | undefined;
    await act(async () => {
      answer = await hook.result.current.loadThrough(id);
    });
    expect(answer).toBe(outcome);
    expect(hook.result.current.loadingMore).toBe(false);
  });

  it('gives up on a message more than ten pages back', async () => {
    const { hook } = await openTimeline(manyMessages(700));
    let answer: string | undefined;
    await act(async () => {
      answer = await hook.result.current.loadThrough('m0001');
    });
    expect(answer).toBe('too_far');
  });

  it('applies live updates, deletions and reactions and ignores replies', async () => {
    const { backend, hook } = await openTimeline();
    const topic = backend.last('channel:c1');
    act(() => {
      topic.send('message.updated', { id: 'm0002', body: 'changed', edited_at: 'x' });
      topic.send('message.deleted', { id: 'm0001', deleted_at: '2027-01-01T00:00:00Z' });
      topic.send('reaction.changed', {
        message_id: 'm0000',
        user_id: 'u2',
        emoji: '👍',
        added: true,
      });
      topic.send('message.created', aMessage({ id: 'r', parent_id: 'm0000' }));
    });
    const [newest, middle, oldest] = hook.result.current.messages;
    expect(newest).toMatchObject({ id: 'm0002', body: 'changed' });
    expect(middle).toMatchObject({ id: 'm0001', body: '', deleted_at: '2027-01-01T00:00:00Z' });
    expect(oldest?.message_reaction).toEqual([{ emoji: '👍', user_id: 'u2' }]);
    expect(hook.result.current.messages).toHaveLength(3);
  });
});
