import type { ChatApi } from '../ChatApi';

// The chat service's GIF search.

/** One GIF found by the search. */
export interface GifResult {
  id: string;
  title: string;
  preview: { url: string; width: number; height: number };
  full: { url: string };
}

/** One page of GIF search results and the offset of the next page, or null. */
export interface GifPage {
  gifs: GifResult[];
  next: number | null;
}

/** The chat service path of a GIF search; the query is left out when it is blank. */
export function gifSearchPath(query: string, offset: number): string {
  const params = new URLSearchParams({ offset: String(offset) });
  const q = query.trim();
  if (q) params.set('q', q);
  return `/gifs?${params.toString()}`;
}

/** Reads a search answer, keeping only well-formed results: one odd GIF never hides the rest. */
export function gifPageFrom(answer: unknown): GifPage {
  const page = (answer ?? {}) as { gifs?: unknown; next?: unknown };
  const gifs = Array.isArray(page.gifs)
    ? (page.gifs as GifResult[]).filter(
        (gif) => typeof gif?.id === 'string' && typeof gif?.full?.url === 'string',
      )
    : [];
  return { gifs, next: typeof page.next === 'number' ? page.next : null };
}

/** GET /gifs: a page of GIFs matching `query` (all of them when it is blank), from `offset`. */
export async function searchGifs(api: ChatApi, query: string, offset: number): Promise<GifPage> {
  return gifPageFrom(await api.get(gifSearchPath(query, offset)));
}
