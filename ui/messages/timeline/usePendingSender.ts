import { useCallback, useContext, useEffect, useRef, useState } from 'react';
import { sendMessage } from '../../foundation/chat/endpoints/channels';
import { LocalStore } from '../../foundation/shared/LocalStore';
import { SessionContext } from '../../foundation/session/SessionContext';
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
import { forgetUnsent, keepUnsent, readUnsent } from './unsentStore';

/** Sends messages optimistically for one channel or thread. */
export interface PendingSender {
  pending: PendingMessage[];
  send: (draft: MessageDraft) => void;
  retry: (item: PendingMessage) => void;
  settle: (clientId: string | null) => void;
  /** Drops a failed message for good. */
  discard: (item: PendingMessage) => void;
}

/**
 * Keeps the messages typed here until the chat service confirms them; a failed one waits for
 * "Retry", which posts it again with the same client id so the service can tell it apart.
 * Every unconfirmed message is also kept in local storage for its author, so leaving the
 * conversation or quitting the app never loses it: it shows again, failed, when the
 * conversation opens.
 */
export function usePendingSender(
  channelId: string,
  parentId: string | null,
  onConfirmed: (message: Message) => void,
): PendingSender {
  const { chat } = useTimelineServices();
  // Without a signed-in person (hooks tried alone) nothing is kept, as nobody could claim it.
  const userId = useContext(SessionContext)?.session?.user.id ?? null;
  const [pending, setPending] = useState<PendingMessage[]>(() =>
    userId && channelId ? readUnsent(LocalStore, { userId, channelId, parentId }) : [],
  );
  // A thread learns its channel and root only after its first read: the kept messages of the
  // conversation are read back as soon as its place is known.
  const place = userId && channelId ? `${userId}:${channelId}:${parentId ?? ''}` : null;
  const [readFor, setReadFor] = useState(place);
  if (readFor !== place) {
    setReadFor(place);
    setPending(userId && channelId ? readUnsent(LocalStore, { userId, channelId, parentId }) : []);
  }
  const confirmed = useRef(onConfirmed);
  useEffect(() => {
    confirmed.current = onConfirmed;
  });

  // The storage is written outside React state, so an answer that lands after the person left
  // the conversation still settles or keeps its message.
  const forget = useCallback(
    (clientId: string) => {
      if (userId) forgetUnsent(LocalStore, userId, channelId, clientId);
    },
    [userId, channelId],
  );

  const post = useCallback(
    async (item: PendingMessage) => {
      try {
        const message = await sendMessage(chat, channelId, outgoingMessage(item));
        forget(item.clientId);
        confirmed.current(confirmedMessage(item, message));
        setPending((list) => settlePending(list, item.clientId));
      } catch {
        setPending((list) => setPendingStatus(list, item.clientId, 'failed'));
      }
    },
    [chat, channelId, forget],
  );

  const send = useCallback(
    (draft: MessageDraft) => {
      const item = newPendingMessage(draft, parentId, makeUuid(), new Date());
      if (userId && channelId) keepUnsent(LocalStore, userId, channelId, item);
      setPending((list) => [item, ...list]);
      void post(item);
    },
    [parentId, post, userId, channelId],
  );

  const retry = useCallback(
    (item: PendingMessage) => {
      setPending((list) => setPendingStatus(list, item.clientId, 'sending'));
      void post({ ...item, status: 'sending' });
    },
    [post],
  );

  const settle = useCallback(
    (clientId: string | null) => {
      if (clientId) forget(clientId);
      setPending((list) => settlePending(list, clientId));
    },
    [forget],
  );

  const discard = useCallback(
    (item: PendingMessage) => {
      forget(item.clientId);
      setPending((list) => settlePending(list, item.clientId));
    },
    [forget],
  );

  return { pending, send, retry, settle, discard };
}
