import { useCallback, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import type { Message, MessageDraft, PendingMessage } from '../timeline/types';
import { useConversationFeed } from '../timeline/useConversationFeed';
import { useMessageList } from '../timeline/useMessageList';
import { usePendingSender } from '../timeline/usePendingSender';
import { findThreadRoot } from './threadRoot';
import { useLoadWhileShown } from '../timeline/useLoadWhileShown';
import { usePageReads } from '../timeline/usePageReads';

/** One thread: its root and replies in one list (newest first, the root last), paging and sends. */
export interface ThreadTimeline {
  root: Message | null;
  /** The root and its loaded replies, newest first; the root is the oldest entry. */
  messages: Message[];
  pending: PendingMessage[];
  hasMore: boolean;
  loading: boolean;
  loadingMore: boolean;
  error: string | null;
  send: (draft: MessageDraft) => void;
  retry: (item: PendingMessage) => void;
  /** Drops a failed reply for good. */
  discard: (item: PendingMessage) => void;
  loadMore: () => Promise<void>;
  reload: () => Promise<void>;
  /** Patches the root and the replies alike. */
  setMessages: Dispatch<SetStateAction<Message[]>>;
}

/**
 * The thread of `messageId` (the root itself or any reply): the root, its replies oldest first
 * in pages, live changes of the root's channel that concern it, and optimistic replies.
 */
export function useThreadTimeline(messageId: string): ThreadTimeline {
  const { reads, feed } = useTimelineServices();
  const { messages, setMessages, merge } = useMessageList();
  const [rootId, setRootId] = useState<string | null>(null);
  const [channelId, setChannelId] = useState<string | null>(null);
  const { hasMore, setHasMore, loading, loadingMore, error, alive, paging, load, readPages } =
    usePageReads();
  // The last reply of the last page read: the next page starts after it, whatever arrived live.
  const pageEnd = useRef<Message | undefined>(undefined);

  const sender = usePendingSender(channelId ?? '', rootId, (reply) => merge([reply]));

  const reload = useCallback(
    () =>
      load(async () => {
        const root = await findThreadRoot(messageId, reads.oneMessage);
        if (!alive.current) return;
        if (!root) {
          setRootId(null);
          setMessages([]);
          return;
        }
        setRootId(root.id);
        setChannelId(root.channel_id);
        const page = await reads.repliesPage(root.id);
        if (!alive.current) return;
        // A reload merges: live replies and earlier pages stay.
        merge([root, ...page.messages]);
        // Pages read earlier may reach further than this first page; then they keep their say.
        const last = page.messages[page.messages.length - 1];
        const earlier = pageEnd.current;
        if (!earlier || (last && last.created_at >= earlier.created_at)) {
          pageEnd.current = last;
          setHasMore(page.hasMore);
        }
      }),
    [load, alive, messageId, reads, merge, setMessages, setHasMore],
  );

  const loadMore = useCallback(async () => {
    if (!rootId || paging()) return;
    await readPages(async () => {
      const page = await reads.repliesPage(rootId, pageEnd.current);
      if (!alive.current) return;
      merge(page.messages);
      pageEnd.current = page.messages[page.messages.length - 1] ?? pageEnd.current;
      setHasMore(page.hasMore);
    }, undefined);
  }, [rootId, paging, readPages, alive, reads, merge, setHasMore]);

  useLoadWhileShown(reload);

  useConversationFeed(
    channelId,
    rootId ? { kind: 'thread', rootId } : { kind: 'thread', rootId: messageId },
    feed,
    {
      setMessages,
      merge,
      settle: sender.settle,
      onReady: () => void reload(),
      onRefetch: () => void reload(),
    },
  );

  const root = messages.find((message) => message.id === rootId) ?? null;
  return {
    root,
    messages: root ? messages : [],
    pending: sender.pending,
    hasMore,
    loading,
    loadingMore,
    error,
    send: sender.send,
    retry: sender.retry,
    discard: sender.discard,
    loadMore,
    reload,
    setMessages,
  };
}
