// Channel reordering inside a hub section: by drag and drop, and by keyboard.

/** The drag data type that carries a channel id. */
export const channelDragType = 'application/x-banterly-channel';

/** Which side of the target item a drop goes to. */
export type DropSide = 'before' | 'after';

/** The side of an item a pointer at `pointerY` drops on: after it in its lower half, else before. */
export function dropSide(pointerY: number, box: { top: number; height: number }): DropSide {
  return pointerY > box.top + box.height / 2 ? 'after' : 'before';
}

/**
 * The new order of a section's ids after dropping `draggedId` before or after `targetId`;
 * null when the drop changes nothing or names an id the section does not hold.
 */
export function dropOrder(
  ids: readonly string[],
  draggedId: string,
  targetId: string,
  side: DropSide,
): string[] | null {
  if (draggedId === targetId || !ids.includes(draggedId) || !ids.includes(targetId)) return null;
  const rest = ids.filter((id) => id !== draggedId);
  const at = rest.indexOf(targetId) + (side === 'after' ? 1 : 0);
  const next = [...rest.slice(0, at), draggedId, ...rest.slice(at)];
  return sameOrder(ids, next) ? null : next;
}

/** The new order after moving `id` one place up (-1) or down (+1); null at either end. */
export function moveOrder(ids: readonly string[], id: string, step: -1 | 1): string[] | null {
  const from = ids.indexOf(id);
  const to = from + step;
  if (from < 0 || to < 0 || to >= ids.length) return null;
  const next = [...ids];
  next[from] = ids[to]!;
  next[to] = id;
  return next;
}

function sameOrder(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}
