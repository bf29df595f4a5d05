import { useCallback, useEffect, useRef, useState } from 'react';
import { sendMessage } from '../../foundation/chat/endpoints/channels';
import {
  confirmedMessage,
  makeUuid,
  newPendingMessage,
  outgoingMessage,
  setPendingStatus,
  settlePending,
} from './pending';
import { useTimelineServices } from './TimelineServicesContext';
import type { Message, MessageDraft, PendingMessage } from './types';

/** Sends messages optimistically for one channel or thread. */
export interface PendingSender {
  pending: PendingMessage[];
  send: (draft: MessageDraft) => void;
  retry: (item: PendingMessage) => void;
  settle: (clientId: string | null) => void;
}

/**
 * Keeps the messages typed here until the chat service confirms them; a failed one waits for
 * "Retry", which posts it again with the same client id so the service can tell it apart.
 */
export function usePendingSender(
  channelId: string,
  parentId: string | null,
  onConfirmed: (message: Message) => void,
): PendingSender {
  const { chat } = useTimelineServices();
  const [pending, setPending] = useState<PendingMessage[]>([]);
  const confirmed = useRef(onConfirmed);
  useEffect(() => {
    confirmed.current = onConfirmed;
  });

  const post = useCallback(
    async (item: PendingMessage) => {
      try {
        const message = await sendMessage(chat, channelId, outgoingMessage(item));
        confirmed.current(confirmedMessage(item, message));
        setPending((list) => settlePending(list, item.clientId));
      } catch {
        setPending((list) => setPendingStatus(list, item.clientId, 'failed'));
      }
    },
    [chat, channelId],
  );

  const send = useCallback(
    (draft: MessageDraft) => {
      const item = newPendingMessage(draft, parentId, makeUuid(), new Date());
      setPending((list) => [item, ...list]);
      void post(item);
    },
    [parentId, post],
  );

  const retry = useCallback(
    (item: PendingMessage) => {
      setPending((list) => setPendingStatus(list, item.clientId, 'sending'));
      void post({ ...item, status: 'sending' });
    },
    [post],
  );

  const settle = useCallback((clientId: string | null) => {
    setPending((list) => settlePending(list, clientId));
  }, []);

  return { pending, send, retry, settle };
}
