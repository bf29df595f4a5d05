import { useEffect, useRef, useState } from 'react';
import { focusBlocksArrows, overlayDelayMs, shortcutFor, type ShortcutAction } from './shortcuts';

/** Installs the space's keyboard shortcuts on the window and says whether the overlay shows. */
export function useShortcuts(apple: boolean, run: (action: ShortcutAction) => void): boolean {
  const [overlay, setOverlay] = useState(false);
  const latest = useRef(run);
  useEffect(() => {
    latest.current = run;
  });

  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const modifier = apple ? 'Meta' : 'Control';
    const hide = () => {
      clearTimeout(timer);
      timer = undefined;
      setOverlay(false);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      const action = shortcutFor(event, apple, focusBlocksArrows(document.activeElement));
      if (action?.type === 'arm-overlay') {
        hide();
        timer = setTimeout(() => setOverlay(true), overlayDelayMs);
        return;
      }
      if (action?.type === 'disarm-overlay') {
        clearTimeout(timer);
        timer = undefined;
        return;
      }
      hide();
      if (!action) return;
      event.preventDefault();
      latest.current(action);
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key === modifier) hide();
    };
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('keyup', onKeyUp, true);
    window.addEventListener('blur', hide);
    window.addEventListener('mousedown', hide, true);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('keydown', onKeyDown, true);
      window.removeEventListener('keyup', onKeyUp, true);
      window.removeEventListener('blur', hide);
      window.removeEventListener('mousedown', hide, true);
    };
  }, [apple]);

  return overlay;
}
