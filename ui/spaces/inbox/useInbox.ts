import { useEffect, useState } from 'react';
import { useSpace } from '../../foundation/space/useSpace';
import { InboxRuns, initialInboxState, type InboxCalls, type InboxState } from './inboxRuns';

/**
 * The inbox of one screen: its first page loads on showing and again whenever the space
 * context's unread count rises above what the screen last saw (a new notification arrived).
 */
export function useInbox(calls: InboxCalls): { state: InboxState; inbox: InboxRuns } {
  const { unreadNotifications, setUnreadNotifications } = useSpace();
  const [state, setState] = useState<InboxState>(initialInboxState);
  const [inbox] = useState(
    () =>
      new InboxRuns({
        calls,
        onChange: setState,
        setCount: setUnreadNotifications,
        seenCount: unreadNotifications,
      }),
  );

  useEffect(() => {
    void inbox.load();
  }, [inbox]);

  useEffect(() => {
    if (inbox.countRose(unreadNotifications)) void inbox.load();
  }, [inbox, unreadNotifications]);

  return { state, inbox };
}
