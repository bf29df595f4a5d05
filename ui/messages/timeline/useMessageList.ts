import { useCallback, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { mergeMessages } from './mergeMessages';
import type { Message } from './types';

/** A conversation's message list, newest first, with the latest value readable at any time. */
export interface MessageList {
  messages: Message[];
  /** The list as of the last change, for paging that must not wait for a render. */
  latest: { readonly current: Message[] };
  setMessages: Dispatch<SetStateAction<Message[]>>;
  merge: (additions: Message[]) => void;
}

/** Holds a conversation's messages; every change goes through one setter so merges never race. */
export function useMessageList(): MessageList {
  const [messages, setMessagesState] = useState<Message[]>([]);
  const latest = useRef<Message[]>([]);
  const setMessages = useCallback<Dispatch<SetStateAction<Message[]>>>((change) => {
    setMessagesState((list) => {
      const next = typeof change === 'function' ? change(list) : change;
      latest.current = next;
      return next;
    });
  }, []);
  const merge = useCallback(
    (additions: Message[]) => setMessages((list) => mergeMessages(list, additions)),
    [setMessages],
  );
  return { messages, latest, setMessages, merge };
}
