import { isRootHash } from '../routes/startAddress';
import { snapshotKeys, snapshotPrefix } from '../space/SnapshotCache';

/**
 * A static copy of the signed-in person's space frame (rail, sidebar, top bar, footer; the main
 * pane empty), kept beside their snapshot cache so the next start paints it before any script of
 * the UI has run. `index.html` carries the small inline script that paints it; it reads the same
 * keys and makes the same checks as `frameCopyToPaint` below, and its test holds them together.
 */

/** The element, outside React's root, that holds the painted copy until the live frame commits. */
export const frameCopyElementId = 'frame-copy';

/** The format of a stored copy; a copy of another format is ignored. */
export const frameCopyVersion = 1;

/** The most characters a stored copy may have; a larger frame is not kept, a larger copy ignored. */
export const frameCopyLimit = 200_000;

/** The local storage key of `userId`'s copy (under the snapshot prefix: erased with their cache). */
export function frameCopyKey(userId: string): string {
  return snapshotPrefix + snapshotKeys.frame(userId);
}

/** What is stored: the markup, and the style sheet it was drawn with (another build's is not). */
export interface FrameCopy {
  v: typeof frameCopyVersion;
  sheet: string;
  html: string;
}

/** What a start knows when it decides whether to paint a copy. */
export interface CopyStart {
  /** Whether the page runs in the desktop shell (the web build never paints one). */
  desktop: boolean;
  /** The last user on record (`last-user`), or null. */
  lastUser: string | null;
  /** The address's fragment: only a start at the page root opens the last place. */
  hash: string;
  /** The `href` of the page's style sheet link, or null without one. */
  sheet: string | null;
  /** The stored copy under the last user's key, or null. */
  stored: string | null;
}

/** The markup a start paints before its scripts run, or null: missing, malformed, over-size or stale copies are ignored. */
export function frameCopyToPaint(start: CopyStart): string | null {
  if (!start.desktop || !start.lastUser || !isRootHash(start.hash) || !start.sheet) return null;
  if (!start.stored || start.stored.length > frameCopyLimit) return null;
  let copy: unknown;
  try {
    copy = JSON.parse(start.stored);
  } catch {
    return null;
  }
  if (typeof copy !== 'object' || copy === null) return null;
  const { v, sheet, html } = copy as Record<string, unknown>;
  if (v !== frameCopyVersion || sheet !== start.sheet || typeof html !== 'string') return null;
  return html;
}

/** Takes the painted copy off the screen (the live frame has committed, or none will). */
export function removeFrameCopy(): void {
  if (typeof document === 'undefined') return;
  document.getElementById(frameCopyElementId)?.remove();
}

/**
 * Takes the copy off when React's root first shows anything: the live frame, or whatever a start
 * shows instead (sign-in, the spaces screen). It goes before that content's first paint.
 */
export function removeFrameCopyWithFirstContent(root: Element): void {
  if (typeof document === 'undefined' || !document.getElementById(frameCopyElementId)) return;
  const observer = new MutationObserver(() => {
    if (root.firstChild === null) return;
    observer.disconnect();
    removeFrameCopy();
  });
  observer.observe(root, { childList: true });
}
