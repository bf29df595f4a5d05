// The desktop shell's badge and notification services as the shell hooks use them.
import { isDesktop } from '@hearthkit/core';
import {
  isPermissionGranted,
  permissionState,
  requestPermission,
  sendNotification,
} from '@hearthkit/notification';
import { setBadgeCount } from '@hearthkit/window';
import type { DesktopNotice, NotificationPermission } from './desktopNotification';

/** What the shell hooks ask of the desktop. */
export interface DesktopServices {
  isDesktop: () => boolean;
  /** Sets the launcher badge; undefined clears it. */
  setBadge: (count: number | undefined) => Promise<void>;
  permission: NotificationPermission;
  notify: (notice: DesktopNotice) => Promise<void>;
  /** Whether the page has the keyboard focus (the window is in front). */
  focused: () => boolean;
}

/** The real desktop shell. */
export const shellDesktop: DesktopServices = {
  isDesktop,
  setBadge: (count) => setBadgeCount(count),
  permission: {
    state: permissionState,
    isGranted: isPermissionGranted,
    request: requestPermission,
  },
  notify: (notice) => sendNotification(notice),
  focused: () => document.hasFocus(),
};
