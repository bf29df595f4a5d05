import type { Space } from '../space/types';

/** The space the spaces screen opens by itself: the remembered one while the user still belongs to it, else the first. */
export function spaceToOpen(
  spaces: readonly Pick<Space, 'id'>[],
  remembered: string | null,
): string | null {
  if (remembered !== null && spaces.some((space) => space.id === remembered)) return remembered;
  return spaces[0]?.id ?? null;
}

/** Whether the address's query string asks to choose instead of opening a space by itself. */
export function wantsChoice(search: string): boolean {
  return new URLSearchParams(search).has('choose');
}
