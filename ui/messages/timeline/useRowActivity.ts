import { useCallback, useMemo, useState, type FocusEvent } from 'react';

/** Whether a row is in use, and the handlers on the row's element that tell. */
export interface RowActivity {
  /** The pointer is over the row, focus is inside it, or something of it is held open. */
  active: boolean;
  rowHandlers: {
    onMouseEnter: () => void;
    onMouseLeave: () => void;
    onFocus: () => void;
    onBlur: (event: FocusEvent<HTMLElement>) => void;
  };
  /** Keeps the row active while, e.g., a popover of it is open outside the row's element. */
  hold: (held: boolean) => void;
}

/**
 * Tracks whether a row is hovered, holds focus or is held open, so that what only such a row
 * shows (its action toolbar) is built for that row alone instead of for every row in the list.
 */
export function useRowActivity(): RowActivity {
  const [hovered, setHovered] = useState(false);
  const [focusWithin, setFocusWithin] = useState(false);
  const [held, setHeld] = useState(false);
  const rowHandlers = useMemo(
    () => ({
      onMouseEnter: () => setHovered(true),
      onMouseLeave: () => setHovered(false),
      onFocus: () => setFocusWithin(true),
      onBlur: (event: FocusEvent<HTMLElement>) => {
        // Focus moving to another element of the row keeps it.
        const next = event.relatedTarget;
        if (!(next instanceof Node) || !event.currentTarget.contains(next)) setFocusWithin(false);
      },
    }),
    [],
  );
  const hold = useCallback((next: boolean) => setHeld(next), []);
  return { active: hovered || focusWithin || held, rowHandlers, hold };
}
