import { useCallback, useEffect, useRef } from 'react';
import { markChannelRead } from '../../foundation/chat/endpoints/channels';
import { unreadNotificationCount } from '../../foundation/chat/endpoints/notifications';
import type { SpaceContextValue } from '../../foundation/space/SpaceContext';
import { useTimelineServices } from './TimelineServicesContext';

/** The space context's read-state actions; optional until every space provider offers them. */
export interface ReadStateActions {
  setReadingChannel?: (channelId: string | null) => void;
  markChannelRead?: (channelId: string) => void;
  setUnreadNotifications?: (count: number) => void;
}

/** Whether the window is in front and has focus, the only time reading counts. */
function windowIsRead(): boolean {
  return document.visibilityState === 'visible' && document.hasFocus();
}

/**
 * Reports the channel as being read while the window has focus and marks it read when it opens,
 * when the window regains focus, and (through the returned function) for each new message.
 */
export function useReadMarking(
  channelId: string,
  isMember: boolean,
  space: Pick<SpaceContextValue, 'unreadNotifications'> & ReadStateActions,
): (messageId?: string) => void {
  const { chat } = useTimelineServices();
  const latest = useRef(space);
  useEffect(() => {
    latest.current = space;
  });

  const markRead = useCallback(
    (messageId?: string) => {
      if (!isMember || !windowIsRead()) return;
      latest.current.markChannelRead?.(channelId);
      // Read marking is best effort: failures leave the counts to the next refresh.
      markChannelRead(chat, channelId, messageId)
        .then(async () => {
          if (latest.current.unreadNotifications <= 0) return;
          latest.current.setUnreadNotifications?.(await unreadNotificationCount(chat));
        })
        .catch(() => undefined);
    },
    [chat, channelId, isMember],
  );

  useEffect(() => {
    const report = () => latest.current.setReadingChannel?.(windowIsRead() ? channelId : null);
    const onFocus = () => {
      report();
      markRead();
    };
    report();
    markRead();
    window.addEventListener('focus', onFocus);
    window.addEventListener('blur', report);
    document.addEventListener('visibilitychange', report);
    return () => {
      window.removeEventListener('focus', onFocus);
      window.removeEventListener('blur', report);
      document.removeEventListener('visibilitychange', report);
      latest.current.setReadingChannel?.(null);
    };
  }, [channelId, markRead]);

  return markRead;
}
