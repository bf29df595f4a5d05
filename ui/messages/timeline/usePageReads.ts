import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../foundation/chat/errorMessage';

/** The state every paged conversation keeps: whether more is left, what is loading, the error. */
export interface PageReads {
  hasMore: boolean;
  setHasMore: (next: boolean | ((was: boolean) => boolean)) => void;
  loading: boolean;
  loadingMore: boolean;
  error: string | null;
  /** False once the conversation is gone: late answers must change nothing. */
  alive: { readonly current: boolean };
  /** Whether a page read is under way. */
  paging: () => boolean;
  /** A first read or a reload: a failure shows as the error, and the first load ends either way. */
  load: (read: () => Promise<void>) => Promise<void>;
  /**
   * A read of further pages: one at a time, shown as loading more. A failure shows as the error
   * and answers `failed`.
   */
  readPages: <T>(read: () => Promise<T>, failed: T) => Promise<T>;
}

export function usePageReads(): PageReads {
  const [hasMore, setHasMore] = useState(false);
  const [loading, setLoading] = useState(true);
  const [loadingMore, setLoadingMore] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const alive = useRef(true);
  const pagingNow = useRef(false);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const paging = useCallback(() => pagingNow.current, []);

  const load = useCallback(async (read: () => Promise<void>) => {
    try {
      await read();
      if (alive.current) setError(null);
    } catch (thrown) {
      if (alive.current) setError(errorMessage(thrown));
    } finally {
      if (alive.current) setLoading(false);
    }
  }, []);

  const readPages = useCallback(async <T>(read: () => Promise<T>, failed: T): Promise<T> => {
    pagingNow.current = true;
    setLoadingMore(true);
    try {
      return await read();
    } catch (thrown) {
      if (alive.current) setError(errorMessage(thrown));
      return failed;
    } finally {
      pagingNow.current = false;
      if (alive.current) setLoadingMore(false);
    }
  }, []);

  return { hasMore, setHasMore, loading, loadingMore, error, alive, paging, load, readPages };
}
