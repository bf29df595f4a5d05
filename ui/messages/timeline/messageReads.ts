import type { SupabaseClient } from '@supabase/supabase-js';
import { ChatError } from '../../foundation/chat/ChatError';
import { channelPageSize, cursorFilter, repliesPageSize } from './paging';
import { messageColumns, type Message } from './types';

/** The text of every failed message read. */
export const loadFailedText = "Couldn't load messages. Check your connection and try again.";

/** One page of messages and whether a further page may exist. */
export interface MessagePage {
  messages: Message[];
  hasMore: boolean;
}

/** The timeline's reads of the message table. */
export interface MessageReads {
  /** Top-level messages of a channel, newest first, strictly older than the cursor when given. */
  channelPage: (channelId: string, cursor?: Message) => Promise<MessagePage>;
  /** Replies of a thread, oldest first, strictly newer than the cursor when given. */
  repliesPage: (rootId: string, cursor?: Message) => Promise<MessagePage>;
  /** One message by id, or null when there is none. */
  oneMessage: (id: string) => Promise<Message | null>;
}

/** Runs a read and turns any failure into the one load error the timeline shows. */
async function read<T>(run: () => PromiseLike<{ data: T | null; error: unknown }>): Promise<T> {
  let result: { data: T | null; error: unknown };
  try {
    result = await run();
  } catch {
    throw new ChatError(0, loadFailedText);
  }
  if (result.error || result.data === null) throw new ChatError(0, loadFailedText);
  return result.data;
}

/**
 * The message reads over the backend client's table interface. The library's own retries are off:
 * a failed read is shown at once with its "Retry" action instead of after seconds of backoff.
 */
export function messageReads(client: SupabaseClient): MessageReads {
  const table = () => client.from('message').select(messageColumns);
  return {
    async channelPage(channelId, cursor) {
      const messages = await read<Message[]>(() => {
        let query = table().eq('channel_id', channelId).is('parent_id', null);
        if (cursor) query = query.or(cursorFilter(cursor, 'lt'));
        return query
          .order('created_at', { ascending: false })
          .order('id', { ascending: false })
          .limit(channelPageSize)
          .retry(false) as unknown as PromiseLike<{ data: Message[]; error: unknown }>;
      });
      return { messages, hasMore: messages.length === channelPageSize };
    },
    async repliesPage(rootId, cursor) {
      const messages = await read<Message[]>(() => {
        let query = table().eq('parent_id', rootId);
        if (cursor) query = query.or(cursorFilter(cursor, 'gt'));
        return query
          .order('created_at', { ascending: true })
          .order('id', { ascending: true })
          .limit(repliesPageSize)
          .retry(false) as unknown as PromiseLike<{ data: Message[]; error: unknown }>;
      });
      return { messages, hasMore: messages.length === repliesPageSize };
    },
    async oneMessage(id) {
      const rows = await read<Message[]>(
        () =>
          table().eq('id', id).limit(1).retry(false) as unknown as PromiseLike<{
            data: Message[];
            error: unknown;
          }>,
      );
      return rows[0] ?? null;
    },
  };
}
