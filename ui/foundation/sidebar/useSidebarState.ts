import { useCallback, useMemo, useState } from 'react';

/** The sidebar's per-shell state: each hub's filter text and the folded sections. */
export interface SidebarState {
  filters: Record<string, string>;
  setFilter: (hubId: string, text: string) => void;
  folded: ReadonlySet<string>;
  toggleFolded: (sectionKey: string) => void;
}

/** Holds the sidebar's filters and folded sections for as long as the shell is shown. */
export function useSidebarState(): SidebarState {
  const [filters, setFilters] = useState<Record<string, string>>({});
  const [folded, setFolded] = useState<ReadonlySet<string>>(() => new Set());
  const setFilter = useCallback((hubId: string, text: string) => {
    setFilters((prev) => ({ ...prev, [hubId]: text }));
  }, []);
  const toggleFolded = useCallback((key: string) => {
    setFolded((prev) => {
      const next = new Set(prev);
      if (!next.delete(key)) next.add(key);
      return next;
    });
  }, []);
  return useMemo(
    () => ({ filters, setFilter, folded, toggleFolded }),
    [filters, setFilter, folded, toggleFolded],
  );
}
