import { useState } from 'react';
import { initialSearchState, SearchRuns, type FetchPage, type SearchState } from './searchRun';

/** The searches of one screen and their state, kept for the screen's life. */
export function useSearchRuns(fetchPage: FetchPage): { state: SearchState; runs: SearchRuns } {
  const [state, setState] = useState<SearchState>(initialSearchState);
  const [runs] = useState(() => new SearchRuns(fetchPage, setState));
  return { state, runs };
}
