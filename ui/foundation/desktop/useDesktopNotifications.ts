import { useRealtimeTopic } from '../realtime/useRealtimeTopic';
import type { RealtimeFeed } from '../realtime/RealtimeFeed';
import { realtimeFeed } from '../realtime/pageFeed';
import { useAuth } from '../session/useAuth';
import { readNotification } from '../space/spaceState';
import { useSpace } from '../space/useSpace';
import { ensurePermission, noticeFor } from './desktopNotification';
import { shellDesktop, type DesktopServices } from './desktopServices';

/** Shows a desktop notification for each "notification" event while the window is in the background. */
export function useDesktopNotifications(
  services: DesktopServices = shellDesktop,
  feed: RealtimeFeed = realtimeFeed,
): void {
  const { channels } = useSpace();
  const userId = useAuth().session?.user.id;
  const active = services.isDesktop() && userId;
  useRealtimeTopic(
    active ? `user:${userId}` : null,
    {
      onEvent: (event, payload) => {
        if (event !== 'notification') return;
        const received = readNotification(payload);
        if (!received) return;
        const notice = noticeFor(received, { focused: services.focused(), channels });
        if (!notice) return;
        void ensurePermission(services.permission)
          .then((granted) => (granted ? services.notify(notice) : undefined))
          .catch(() => {
            // A notification that cannot be shown is dropped silently.
          });
      },
    },
    feed,
  );
}
