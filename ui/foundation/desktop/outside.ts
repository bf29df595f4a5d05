// Handing links and files to the desktop, with the browser's way as the fallback.
import { isDesktop } from '@hearthkit/core';
import { onOpenUrl } from '@hearthkit/deep-link';
import { openUrl } from '@hearthkit/opener';

/** The shell operations for outside links and files. */
export interface OutsideServices {
  isDesktop: () => boolean;
  openUrl: (url: string) => Promise<void>;
}

const shellOutside: OutsideServices = { isDesktop, openUrl };

/** Opens a link outside the app: the system's handler, else a new browser window without access to this page. */
export async function openOutsideLink(
  url: string,
  services: OutsideServices = shellOutside,
): Promise<void> {
  try {
    await services.openUrl(url);
  } catch {
    window.open(url, '_blank', 'noopener,noreferrer');
  }
}

/**
 * Opens or downloads a file by URL: inside the shell the system's handler takes it (its failure
 * reaches the caller); outside, a temporary download link is clicked.
 */
export async function openFile(
  url: string,
  services: OutsideServices = shellOutside,
): Promise<void> {
  if (services.isDesktop()) {
    await services.openUrl(url);
    return;
  }
  const link = document.createElement('a');
  link.href = url;
  link.download = '';
  link.rel = 'noopener noreferrer';
  document.body.append(link);
  link.click();
  link.remove();
}

/** Listens for deep links; each call of `handler` gets the URLs of one open. Returns the stop operation. */
export async function listenForDeepLinks(handler: (urls: string[]) => void): Promise<() => void> {
  return onOpenUrl(handler);
}
