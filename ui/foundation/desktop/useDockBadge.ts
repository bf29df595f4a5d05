import { useEffect } from 'react';
import { useSpace } from '../space/useSpace';
import { badgeCount } from './badgeCount';
import { shellDesktop, type DesktopServices } from './desktopServices';

/** Keeps the launcher badge at the open space's unread sum while the shell is shown, inside the desktop shell. */
export function useDockBadge(services: DesktopServices = shellDesktop): void {
  const { channels } = useSpace();
  const count = badgeCount(channels);
  useEffect(() => {
    if (!services.isDesktop()) return;
    services.setBadge(count > 0 ? count : undefined).catch(() => {
      // The badge is a hint; a launcher that cannot show it changes nothing.
    });
  }, [count, services]);
}
