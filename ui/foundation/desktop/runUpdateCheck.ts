// The one update check at start: install a newer signed build and restart into it.
import { isDesktop } from '@hearthkit/core';
import { relaunch } from '@hearthkit/process';
import { check } from '@hearthkit/updater';

/** How an update check ended. */
export type UpdateCheckResult = 'unsupported' | 'current' | 'installed' | 'declined' | 'failed';

/** What a confirmation is shown about an update. */
export interface UpdateOffer {
  version: string;
  notes: string;
}

/** The shell services the check uses. */
export interface UpdaterServices {
  isDesktop: () => boolean;
  check: () => Promise<{
    version: string;
    body: string | null;
    downloadAndInstall: () => Promise<void>;
  } | null>;
  restart: () => Promise<void>;
  warn: (message: string, error: unknown) => void;
}

/** The desktop shell's updater, process service and console. */
export const shellUpdater: UpdaterServices = {
  isDesktop,
  check,
  restart: relaunch,
  warn: (message, error) => console.warn(message, error),
};

/**
 * Checks for an update and, unless the optional confirmation says no, installs it and restarts.
 * Any failure is one console warning and "failed"; the user sees nothing.
 */
export async function runUpdateCheck(
  confirm?: (offer: UpdateOffer) => boolean | Promise<boolean>,
  services: UpdaterServices = shellUpdater,
): Promise<UpdateCheckResult> {
  if (!services.isDesktop()) return 'unsupported';
  try {
    const update = await services.check();
    if (!update) return 'current';
    if (confirm && !(await confirm({ version: update.version, notes: update.body ?? '' })))
      return 'declined';
    await update.downloadAndInstall();
    await services.restart();
    return 'installed';
  } catch (error) {
    services.warn('[hearthkit] update check failed', error);
    return 'failed';
  }
}
