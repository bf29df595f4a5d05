/** One GIF found by the chat service's search. */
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

/** Appends the results of a further page that are not shown yet. */
export function appendGifs(shown: readonly GifResult[], more: readonly GifResult[]): GifResult[] {
  const ids = new Set(shown.map((gif) => gif.id));
  return [...shown, ...more.filter((gif) => !ids.has(gif.id))];
}

/** Reads a search answer, keeping only well-formed results. */
export function gifPageFrom(answer: unknown): GifPage {
  const record = (answer ?? {}) as { gifs?: unknown; next?: unknown };
  const gifs = Array.isArray(record.gifs)
    ? (record.gifs as GifResult[]).filter(
        (gif) => typeof gif?.id === 'string' && typeof gif?.full?.url === 'string',
      )
    : [];
  return { gifs, next: typeof record.next === 'number' ? record.next : null };
}
