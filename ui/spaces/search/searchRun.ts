import type { SearchHit } from '../../foundation/chat/records';
import { searchPageSize } from '../../foundation/chat/endpoints/search';
import type { Resolution, ResolvedSearch } from './resolveSearch';
import { hasFreeWords } from './searchQuery';

// The running of searches and further pages. Searches overlap freely: each run and each further
// page captures the sequence number when it starts, and an answer that arrives after a newer run
// began is dropped, so the list never mixes hits of different texts or filters.

/** The banner text of every failed search, whatever the cause. */
export const searchFailedText = "Search didn't work. Check your connection and try again.";

/** What the search screen shows of its searches. */
export interface SearchState {
  /** Null before any search, when the text has no free words, or after a resolution failure. */
  hits: SearchHit[] | null;
  cursor: string | null;
  lastText: string;
  searching: boolean;
  loadingMore: boolean;
  filterError: string | null;
  bannerError: string | null;
}

/** Fetches one page of hits for a resolved search. */
export type FetchPage = (search: ResolvedSearch, cursor: string | null) => Promise<SearchHit[]>;

/** Builds the search for a text with the screen's current chips and space. */
export type BuildSearch = (text: string) => Resolution<ResolvedSearch>;

/** The cursor after a page: the last row's, when the page was full. */
export function cursorAfter(page: readonly SearchHit[]): string | null {
  return page.length === searchPageSize ? (page[page.length - 1]?.next_cursor ?? null) : null;
}

/** The state before any search. */
export const initialSearchState: SearchState = {
  hits: null,
  cursor: null,
  lastText: '',
  searching: false,
  loadingMore: false,
  filterError: null,
  bannerError: null,
};

/** The searches of one search screen, with their state and a listener told of every change. */
export class SearchRuns {
  private sequence = 0;
  private current: SearchState = initialSearchState;
  private readonly fetchPage: FetchPage;
  private readonly onChange: (state: SearchState) => void;

  constructor(fetchPage: FetchPage, onChange: (state: SearchState) => void) {
    this.fetchPage = fetchPage;
    this.onChange = onChange;
  }

  /** The state as it is now. */
  get state(): SearchState {
    return this.current;
  }

  private set(fields: Partial<SearchState>) {
    this.current = { ...this.current, ...fields };
    this.onChange(this.current);
  }

  /** Runs a search for the (trimmed) text; filters alone never search. */
  async run(text: string, build: BuildSearch): Promise<void> {
    const mine = ++this.sequence;
    const stale = () => mine !== this.sequence;
    if (!hasFreeWords(text)) {
      this.set({
        filterError: null,
        bannerError: null,
        hits: null,
        cursor: null,
        searching: false,
      });
      return;
    }
    this.set({ filterError: null, bannerError: null, searching: true });
    const built = build(text);
    if (!built.ok) {
      this.set({ filterError: built.message, hits: null, cursor: null, searching: false });
      return;
    }
    try {
      const page = await this.fetchPage(built.value, null);
      if (stale()) return;
      this.set({ hits: page, cursor: cursorAfter(page), lastText: text, searching: false });
    } catch {
      if (stale()) return;
      this.set({ bannerError: searchFailedText, searching: false });
    }
  }

  /** Fetches the page after the cursor for the last searched text; ignored without a cursor or while one loads. */
  async more(build: BuildSearch): Promise<void> {
    const { cursor, loadingMore, lastText } = this.current;
    if (!cursor || loadingMore) return;
    const mine = this.sequence;
    const stale = () => mine !== this.sequence;
    this.set({ loadingMore: true, bannerError: null });
    const built = build(lastText);
    if (!built.ok) {
      this.set({ loadingMore: false, filterError: built.message });
      return;
    }
    try {
      const page = await this.fetchPage(built.value, cursor);
      if (stale()) {
        this.set({ loadingMore: false });
        return;
      }
      this.set({
        hits: [...(this.current.hits ?? []), ...page],
        cursor: cursorAfter(page),
        loadingMore: false,
      });
    } catch {
      this.set(
        stale() ? { loadingMore: false } : { loadingMore: false, bannerError: searchFailedText },
      );
    }
  }
}
