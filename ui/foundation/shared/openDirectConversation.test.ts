import { describe, expect, it, vi } from 'vitest';
import type { ChatApi } from '../chat/ChatApi';
import { openDirectConversation } from './openDirectConversation';

describe('openDirectConversation', () => {
  it('yields the service’s channel after the reload', async () => {
    const order: string[] = [];
    const api = {
      get: vi.fn(),
      post: vi.fn(async () => (order.push('post'), { channel: { id: 'dm1' } })),
    };
    const refresh = vi.fn(async () => void order.push('refresh'));
    await expect(
      openDirectConversation(api as unknown as ChatApi, 's 1', 'u2', refresh),
    ).resolves.toBe('dm1');
    expect(api.post).toHaveBeenCalledWith('/spaces/s%201/dms', { userId: 'u2' });
    expect(order).toEqual(['post', 'refresh']);
  });

  it.each([
    ['a refused call', () => Promise.reject(new Error('No conversations with guests.'))],
    ['an answer without a channel', () => Promise.resolve({})],
  ])('fails on %s without reloading', async (_, answer) => {
    const api = { get: vi.fn(), post: vi.fn(answer) };
    const refresh = vi.fn(async () => {});
    await expect(
      openDirectConversation(api as unknown as ChatApi, 's1', 'u2', refresh),
    ).rejects.toThrow();
    expect(refresh).not.toHaveBeenCalled();
  });
});
