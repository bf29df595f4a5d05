import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { Spinner } from '../../foundation/shared/Spinner';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import { searchGifs } from '../../foundation/chat/endpoints/gifs';
import { appendGifs, type GifResult } from './gifResults';

/** Searches GIFs through the chat service and hands the picked one back. */
export function GifPicker(props: {
  open: boolean;
  onClose: () => void;
  onPick: (gif: GifResult) => void;
}) {
  const { chat } = useTimelineServices();
  const [query, setQuery] = useState('');
  const [gifs, setGifs] = useState<GifResult[]>([]);
  const [next, setNext] = useState<number | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const search = useRef(0);

  async function load(q: string, offset: number, append: boolean) {
    const id = ++search.current;
    setLoading(true);
    try {
      const page = await searchGifs(chat, q, offset);
      if (id !== search.current) return;
      setGifs((shown) => (append ? appendGifs(shown, page.gifs) : page.gifs));
      setNext(page.next);
      setError(null);
    } catch (thrown) {
      if (id === search.current) setError(errorMessage(thrown));
    } finally {
      if (id === search.current) setLoading(false);
    }
  }

  useEffect(() => {
    if (!props.open) return undefined;
    const timer = window.setTimeout(() => void load(query, 0, false), query.trim() ? 300 : 0);
    return () => window.clearTimeout(timer);
    // `load` is rebuilt every render; the search depends only on the query and the open state.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.open, query]);

  function close() {
    search.current += 1;
    setQuery('');
    props.onClose();
  }

  const columns: GifResult[][] = [[], []];
  gifs.forEach((gif, i) => columns[i % 2]?.push(gif));
  return (
    <Dialog.Root open={props.open} onOpenChange={(open) => !open && close()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-50 w-[min(26rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-card bg-white p-4 shadow-xl">
          <Dialog.Title className="mb-2 text-lg font-bold">GIFs</Dialog.Title>
          <Dialog.Description className="sr-only">Search GIFs</Dialog.Description>
          <input
            type="search"
            aria-label="Search GIFs"
            placeholder="Search GIFs"
            maxLength={100}
            autoCapitalize="off"
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            className="mb-2 w-full rounded-xl border border-neutral-300 px-3 py-2 text-sm"
          />
          {error && (
            <p role="alert" className="mb-2 text-sm text-danger-600">
              {error}
            </p>
          )}
          <div className="h-[360px] overflow-y-auto">
            <div className="flex gap-2">
              {columns.map((column, c) => (
                <div key={c} className="flex flex-1 flex-col gap-2">
                  {column.map((gif) => (
                    <button
                      key={gif.id}
                      type="button"
                      aria-label={gif.title}
                      onClick={() => {
                        props.onPick(gif);
                        close();
                      }}
                    >
                      <img
                        src={gif.preview.url}
                        alt=""
                        className="w-full rounded-lg"
                        style={{ aspectRatio: `${gif.preview.width} / ${gif.preview.height}` }}
                      />
                    </button>
                  ))}
                </div>
              ))}
            </div>
            {!error && !loading && gifs.length === 0 && (
              <p className="py-8 text-center text-sm text-neutral-600">No GIFs match that.</p>
            )}
            {loading && (
              <div className="flex justify-center py-3">
                <Spinner />
              </div>
            )}
            {next !== null && !loading && gifs.length > 0 && (
              <button
                type="button"
                onClick={() => void load(query, next, true)}
                className="my-2 w-full rounded-xl border border-neutral-300 py-2 text-sm font-semibold"
              >
                More GIFs
              </button>
            )}
          </div>
          <p className="mt-2 text-right text-xs text-neutral-500">Powered by GIPHY</p>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
