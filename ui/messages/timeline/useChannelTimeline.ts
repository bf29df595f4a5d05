import { useCallback, useEffect, useRef, type Dispatch, type SetStateAction } from 'react';
import { isJumpTarget, jumpPageOutcome, maxJumpPages, mergeReloadedPage } from './paging';
import { channelScope } from './realtimeEvents';
import { useTimelineServices } from './TimelineServicesContext';
import type { Message, MessageDraft, PendingMessage } from './types';
import { useConversationFeed } from './useConversationFeed';
import { useMessageList } from './useMessageList';
import { usePendingSender } from './usePendingSender';
import { useLoadWhileShown } from './useLoadWhileShown';
import { usePageReads } from './usePageReads';

/** How a jump to a message ended. */
export type JumpOutcome = 'found' | 'gone' | 'too_far';

/** One open channel's messages, pending sends and paging. */
export interface ChannelTimeline {
  messages: Message[];
  pending: PendingMessage[];
  hasMore: boolean;
  loading: boolean;
  loadingMore: boolean;
  error: string | null;
  send: (draft: MessageDraft) => void;
  retry: (item: PendingMessage) => void;
  discard: (item: PendingMessage) => void;
  loadOlder: () => Promise<void>;
  loadThrough: (messageId: string) => Promise<JumpOutcome>;
  reload: () => Promise<void>;
  setMessages: Dispatch<SetStateAction<Message[]>>;
}

/**
 * The timeline of one channel: pages read newest first, live changes merged from its realtime
 * topic (while the channel is known in the space), and optimistic sends.
 */
export function useChannelTimeline(options: {
  channelId: string;
  known: boolean;
  onNewMessage?: (message: Message) => void;
}): ChannelTimeline {
  const { channelId, known } = options;
  const { reads, feed } = useTimelineServices();
  const { messages, latest, setMessages, merge } = useMessageList();
  const { hasMore, setHasMore, loading, loadingMore, error, alive, paging, load, readPages } =
    usePageReads();
  const onNew = useRef(options.onNewMessage);
  useEffect(() => {
    onNew.current = options.onNewMessage;
  });

  const sender = usePendingSender(channelId, null, (message) => merge([message]));
  const settleSent = sender.settle;

  const reload = useCallback(
    () =>
      load(async () => {
        const page = await reads.channelPage(channelId);
        if (!alive.current) return;
        // A kept message whose send landed after all (the answer was lost) is no longer unsent.
        for (const message of page.messages) if (message.client_id) settleSent(message.client_id);
        setMessages((list) => mergeReloadedPage(list, page.messages, page.hasMore));
        setHasMore((was) => was || page.hasMore);
      }),
    [load, alive, reads, channelId, setMessages, setHasMore, settleSent],
  );

  const loadOlder = useCallback(async () => {
    const oldest = latest.current[latest.current.length - 1];
    if (!hasMore || paging() || !oldest) return;
    await readPages(async () => {
      const page = await reads.channelPage(channelId, oldest);
      if (!alive.current) return;
      merge(page.messages);
      setHasMore(page.hasMore);
    }, undefined);
  }, [hasMore, paging, readPages, alive, reads, channelId, merge, setHasMore, latest]);

  const loadThrough = useCallback(
    async (messageId: string): Promise<JumpOutcome> => {
      if (latest.current.some((m) => m.id === messageId)) return 'found';
      return readPages(async (): Promise<JumpOutcome> => {
        const target = await reads.oneMessage(messageId);
        if (!isJumpTarget(target, channelId)) return 'gone';
        // The cursor follows the pages read here: state updates may not have landed between reads.
        let cursor = latest.current[latest.current.length - 1];
        for (let i = 0; i < maxJumpPages; i += 1) {
          if (!alive.current) return 'gone';
          const page = await reads.channelPage(channelId, cursor);
          cursor = page.messages[page.messages.length - 1] ?? cursor;
          merge(page.messages);
          setHasMore(page.hasMore);
          const outcome = jumpPageOutcome(page.messages, target, page.hasMore);
          if (outcome !== 'continue') return outcome;
        }
        return 'too_far';
      }, 'gone');
    },
    [readPages, alive, reads, channelId, merge, setHasMore, latest],
  );

  useLoadWhileShown(reload);

  useConversationFeed(known ? channelId : null, channelScope, feed, {
    setMessages,
    merge,
    settle: sender.settle,
    onReady: () => void reload(),
    onRefetch: (id) =>
      reads.oneMessage(id).then(
        (message) => {
          if (alive.current && isJumpTarget(message, channelId)) merge([message]);
        },
        () => undefined,
      ),
    onCreated: (message) => onNew.current?.(message),
  });

  return {
    messages,
    pending: sender.pending,
    hasMore,
    loading,
    loadingMore,
    error,
    send: sender.send,
    retry: sender.retry,
    discard: sender.discard,
    loadOlder,
    loadThrough,
    reload,
    setMessages,
  };
}
