import { describe, expect, it } from 'vitest';
import type { ChatApi } from '../chat/ChatApi';
import { ChatError } from '../chat/ChatError';
import { loadSpace } from './loadSpace';

function fakeApi(answers: Record<string, unknown>): { api: ChatApi; paths: string[] } {
  const paths: string[] = [];
  const api = {
    get: async (path: string) => {
      paths.push(path);
      const answer = answers[path];
      if (answer instanceof Error) throw answer;
      return answer ?? null;
    },
  } as unknown as ChatApi;
  return { api, paths };
}

describe('loadSpace', () => {
  it('reads the five calls of a space, with missing keys as empty', async () => {
    const { api, paths } = fakeApi({
      '/spaces': { spaces: [{ space: { id: 's 1' }, role: 'owner' }] },
      '/spaces/s%201/channels': { channels: [{ id: 'c1' }] },
      '/notifications': { unreadCount: 3 },
    });
    const loaded = await loadSpace(api, 's 1');
    expect(paths.sort()).toEqual([
      '/notifications',
      '/spaces',
      '/spaces/s%201/channels',
      '/spaces/s%201/hubs',
      '/spaces/s%201/members',
    ]);
    expect(loaded).toEqual({
      spaces: [{ id: 's 1', role: 'owner' }],
      hubs: [],
      channels: [{ id: 'c1' }],
      members: [],
      unreadNotifications: 3,
    });
  });

  it('reports a space answered with 404 as gone and passes other failures on', async () => {
    const gone = fakeApi({ '/spaces/s1/members': new ChatError(404, 'Space not found.') });
    await expect(loadSpace(gone.api, 's1')).resolves.toBe('gone');
    const offline = fakeApi({ '/spaces': new ChatError(0, 'offline') });
    await expect(loadSpace(offline.api, 's1')).rejects.toThrow('offline');
  });
});
