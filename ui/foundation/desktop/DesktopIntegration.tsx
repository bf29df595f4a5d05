import { useDesktopNotifications } from './useDesktopNotifications';
import { useDockBadge } from './useDockBadge';

/** The launcher badge and desktop notifications, while a space's shell is shown. */
export function DesktopIntegration() {
  useDockBadge();
  useDesktopNotifications();
  return null;
}
