import { isDesktop } from '@hearthkit/core';
import { useEffect, type RefObject } from 'react';
import { LastUser } from '../session/lastUser';
import { LocalStore } from '../shared/LocalStore';

/** How long the frame must stay unchanged before its copy is taken (off the start's busy part). */
const settleMs = 2000;

// The page's guarded storage, in the shape the copy's store takes.
const guardedStorage = {
  getItem: LocalStore.get,
  setItem: LocalStore.set,
  removeItem: LocalStore.clear,
};

/**
 * Keeps a copy of the frame under `frame` (without the pane `pane`) for `userId`'s next start
 * of the desktop app, taken once the frame has settled and again after each change; nothing
 * while `userId` is null (no session read yet, or nothing worth keeping).
 */
export function useFrameCopy(
  frame: RefObject<HTMLElement | null>,
  pane: RefObject<HTMLElement | null>,
  userId: string | null,
): void {
  useEffect(() => {
    const root = frame.current;
    const main = pane.current;
    if (userId === null || !root || !main || !isDesktop()) return undefined;
    // A copy is painted only under the style sheet it was drawn with.
    const sheet = document.querySelector('link[rel="stylesheet"]')?.getAttribute('href');
    if (!sheet) return undefined;
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let stop = () => {};
    // The serialiser loads after the frame's paint: no start waits for it.
    void import('./serialiseFrame').then(({ keepFrameCopy, serialiseFrame, watchFrame }) => {
      if (!live) return;
      const keep = () => {
        timer = undefined;
        // Signed out (or replaced) in the meantime: their copies are erased and stay so.
        if (LastUser.get() !== userId) return;
        const html = serialiseFrame(root, (element) => element === main);
        keepFrameCopy(guardedStorage, userId, sheet, html);
      };
      const changed = () => {
        clearTimeout(timer);
        timer = setTimeout(keep, settleMs);
      };
      stop = watchFrame(root, main, changed);
      changed();
    });
    return () => {
      live = false;
      stop();
      clearTimeout(timer);
    };
  }, [frame, pane, userId]);
}
