import type { ReactNode } from 'react';
import { vi } from 'vitest';
import { RealtimeFeed } from '../../foundation/realtime/RealtimeFeed';
import { FakeBackend } from '../../foundation/realtime/fakeBackend';
import type { Message } from './types';
import { TimelineServicesContext, type TimelineServices } from './TimelineServicesContext';

/** A stored channel of messages (newest first) that answers the timeline's reads like the table. */
export function fakeServices(stored: Message[]) {
  const backend = new FakeBackend();
  const older = (cursor?: Message) => (m: Message) =>
    !cursor ||
    m.created_at < cursor.created_at ||
    (m.created_at === cursor.created_at && m.id < cursor.id);
  const services = {
    reads: {
      channelPage: vi.fn(async (channelId: string, cursor?: Message) => {
        const page = stored
          .filter((m) => m.channel_id === channelId && m.parent_id === null)
          .filter(older(cursor))
          .slice(0, 50);
        return { messages: page, hasMore: page.length === 50 };
      }),
      repliesPage: vi.fn(async (_rootId: string, _cursor?: Message) => ({
        messages: [] as Message[],
        hasMore: false,
      })),
      oneMessage: vi.fn(async (id: string) => stored.find((m) => m.id === id) ?? null),
    },
    chat: {
      get: vi.fn(async (_path: string): Promise<unknown> => ({})),
      post: vi.fn(async (_path: string, _body?: object): Promise<unknown> => ({})),
    },
    feed: new RealtimeFeed(backend),
    files: {
      thumbnail: vi.fn(async (id: string) => `https://files.test/${id}/thumbnail`),
      original: vi.fn(async (id: string) => `https://files.test/${id}`),
      forget: vi.fn(),
    },
  };
  const wrapper = ({ children }: { children: ReactNode }) => (
    <TimelineServicesContext.Provider value={services as unknown as TimelineServices}>
      {children}
    </TimelineServicesContext.Provider>
  );
  return { services, backend, wrapper };
}

/** `count` messages of channel c1, one minute apart, the newest first. */
export function manyMessages(count: number, channelId = 'c1'): Message[] {
  return Array.from({ length: count }, (_, i) => {
    const n = count - 1 - i;
    return {
      id: `m${String(n).padStart(4, '0')}`,
      channel_id: channelId,
      user_id: 'u1',
      body: `message ${n}`,
      emphasis: null,
      parent_id: null,
      reply_count: 0,
      last_reply_at: null,
      recent_reply_user_ids: null,
      created_at: new Date(Date.UTC(2026, 0, 5, 0, n)).toISOString(),
      edited_at: null,
      deleted_at: null,
      client_id: null,
      message_reaction: [],
      message_attachment: [],
    };
  });
}
