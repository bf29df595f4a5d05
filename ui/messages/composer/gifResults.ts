import type { GifResult } from '../../foundation/chat/endpoints/gifs';

export type { GifPage, GifResult } from '../../foundation/chat/endpoints/gifs';

/** Appends the results of a further page that are not shown yet. */
export function appendGifs(shown: readonly GifResult[], more: readonly GifResult[]): GifResult[] {
  const ids = new Set(shown.map((gif) => gif.id));
  return [...shown, ...more.filter((gif) => !ids.has(gif.id))];
}
