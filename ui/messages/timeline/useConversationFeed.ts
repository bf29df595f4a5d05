import type { Dispatch, SetStateAction } from 'react';
import { useRealtimeTopic } from '../../foundation/realtime/useRealtimeTopic';
import type { RealtimeFeed } from '../../foundation/realtime/RealtimeFeed';
import { applyMessageDeletion, applyMessageUpdate, applyReactionChange } from './mergeMessages';
import { timelineEventAction, type ConversationScope } from './realtimeEvents';
import type { Message } from './types';

/** What a conversation does with the live changes of its channel's topic. */
export interface ConversationFeedHandlers {
  setMessages: Dispatch<SetStateAction<Message[]>>;
  merge: (additions: Message[]) => void;
  /** Drops the pending entry a created message confirms. */
  settle: (clientId: string | null) => void;
  /** A change too large for the topic: the conversation reads it itself. */
  onRefetch: (messageId: string) => void;
  /** The topic (re)joined: the conversation reloads. */
  onReady: () => void;
  /** A message of this conversation was created. */
  onCreated?: (message: Message) => void;
}

/**
 * Merges the live changes of `channel:{channelId}` that concern the conversation (a channel's
 * top-level messages, or one thread) into its list; subscribed while `channelId` is given.
 */
export function useConversationFeed(
  channelId: string | null,
  scope: ConversationScope,
  feed: RealtimeFeed,
  handlers: ConversationFeedHandlers,
): void {
  useRealtimeTopic(
    channelId ? `channel:${channelId}` : null,
    {
      onReady: () => handlers.onReady(),
      onEvent: (event, payload) => {
        const on = handlers;
        const action = timelineEventAction(event, payload, scope);
        switch (action.kind) {
          case 'refetch':
            on.onRefetch(action.id);
            break;
          case 'create':
            on.settle(action.message.client_id);
            on.merge([action.message]);
            on.onCreated?.(action.message);
            break;
          case 'update':
            on.setMessages((list) => applyMessageUpdate(list, action.message));
            break;
          case 'delete':
            on.setMessages((list) => applyMessageDeletion(list, action.deletion));
            break;
          case 'reaction':
            on.setMessages((list) => applyReactionChange(list, action.change));
            break;
          case 'ignore':
            break;
        }
      },
    },
    feed,
  );
}
