import { describe, expect, it } from 'vitest';
import type { SearchHit } from '../../foundation/chat/records';
import type { BuildSearch, FetchPage } from './searchRun';
import { SearchRuns, searchFailedText } from './searchRun';

function rows(count: number, prefix = 'm'): SearchHit[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `${prefix}${i}`,
    conversation_id: 'c1',
    user_id: 'u1',
    created_at: '2026-03-05T15:05:00Z',
    matched_files: [],
    highlighted: `${prefix}${i}`,
    next_cursor: `${prefix}-cursor-${i}`,
  }));
}

/** A page fetch whose answers the test releases by hand, in any order. */
function heldFetch() {
  const calls: {
    query: string;
    cursor: string | null;
    resolve: (r: SearchHit[]) => void;
    reject: (e: unknown) => void;
  }[] = [];
  const fetchPage: FetchPage = (search, cursor) =>
    new Promise((resolve, reject) => calls.push({ query: search.query, cursor, resolve, reject }));
  return { calls, fetchPage };
}

const build: BuildSearch = (text) => ({ ok: true, value: { query: text } });
const settle = () => new Promise((r) => setTimeout(r, 0));

describe('SearchRuns', () => {
  it('drops the answer of a search that a newer one overtook, whichever answers first', async () => {
    for (const order of [
      ['old', 'new'],
      ['new', 'old'],
    ]) {
      const { calls, fetchPage } = heldFetch();
      const runs = new SearchRuns(fetchPage, () => {});
      const first = runs.run('old', build);
      const second = runs.run('new', build);
      const answer = {
        old: () => calls[0]?.resolve(rows(1, 'old')),
        new: () => calls[1]?.resolve(rows(2, 'new')),
      };
      for (const which of order) answer[which as 'old' | 'new']();
      await Promise.all([first, second]);
      expect(runs.state.hits?.map((h) => h.id)).toEqual(['new0', 'new1']);
      expect(runs.state.lastText).toBe('new');
      expect(runs.state.searching).toBe(false);
    }
  });

  it('keeps the searching flag while a newer run is still out', async () => {
    const { calls, fetchPage } = heldFetch();
    const runs = new SearchRuns(fetchPage, () => {});
    const first = runs.run('a', build);
    void runs.run('b', build);
    calls[0]?.resolve(rows(1));
    await first;
    expect(runs.state.searching).toBe(true);
    expect(runs.state.hits).toBeNull();
  });

  it('drops a stale failure and shows a current one, keeping the hits shown', async () => {
    const { calls, fetchPage } = heldFetch();
    const runs = new SearchRuns(fetchPage, () => {});
    const first = runs.run('a', build);
    calls[0]?.resolve(rows(3));
    await first;
    const stale = runs.run('b', build);
    const current = runs.run('c', build);
    calls[1]?.reject(new Error('offline'));
    await stale;
    expect(runs.state.bannerError).toBeNull();
    calls[2]?.reject(new Error('offline'));
    await current;
    expect(runs.state.bannerError).toBe(searchFailedText);
    expect(runs.state.hits).toHaveLength(3);
  });

  it('never searches filters alone, and forgets the hits', async () => {
    const { calls, fetchPage } = heldFetch();
    const runs = new SearchRuns(fetchPage, () => {});
    const first = runs.run('a', build);
    calls[0]?.resolve(rows(2));
    await first;
    await runs.run('in:general', build);
    expect(calls).toHaveLength(1);
    expect(runs.state).toMatchObject({ hits: null, cursor: null, searching: false });
  });

  it('shows a resolution failure as the filter error and sends nothing', async () => {
    const { calls, fetchPage } = heldFetch();
    const runs = new SearchRuns(fetchPage, () => {});
    await runs.run('x', () => ({ ok: false, message: 'Use a date like after:2026-01-31.' }));
    expect(calls).toHaveLength(0);
    expect(runs.state).toMatchObject({
      filterError: 'Use a date like after:2026-01-31.',
      hits: null,
      searching: false,
    });
  });

  it('pages only after a full page, appends, and drops a page of an older search', async () => {
    const { calls, fetchPage } = heldFetch();
    const runs = new SearchRuns(fetchPage, () => {});
    let run = runs.run('a', build);
    calls[0]?.resolve(rows(49));
    await run;
    expect(runs.state.cursor).toBeNull();
    await runs.more(build);
    expect(calls).toHaveLength(1);

    run = runs.run('a', build);
    calls[1]?.resolve(rows(50));
    await run;
    expect(runs.state.cursor).toBe('m-cursor-49');
    const more = runs.more(build);
    void runs.more(build); // ignored while a page loads
    expect(calls).toHaveLength(3);
    expect(calls[2]).toMatchObject({ query: 'a', cursor: 'm-cursor-49' });
    calls[2]?.resolve([]);
    await more;
    expect(runs.state).toMatchObject({ cursor: null, loadingMore: false });
    expect(runs.state.hits).toHaveLength(50);

    run = runs.run('b', build);
    calls[3]?.resolve(rows(50, 'b'));
    await run;
    const late = runs.more(build);
    void runs.run('c', build);
    calls[4]?.resolve(rows(5, 'late'));
    await late;
    await settle();
    expect(runs.state.hits?.some((h) => h.id.startsWith('late'))).toBe(false);
    expect(runs.state.loadingMore).toBe(false);
  });

  it('keeps the rows and the cursor when a further page fails', async () => {
    const { calls, fetchPage } = heldFetch();
    const runs = new SearchRuns(fetchPage, () => {});
    const run = runs.run('a', build);
    calls[0]?.resolve(rows(50));
    await run;
    const more = runs.more(build);
    calls[1]?.reject(new Error('offline'));
    await more;
    expect(runs.state).toMatchObject({
      cursor: 'm-cursor-49',
      loadingMore: false,
      bannerError: searchFailedText,
    });
    expect(runs.state.hits).toHaveLength(50);
  });
});
