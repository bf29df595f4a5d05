import type { NotificationPage } from '../../foundation/chat/endpoints/notifications';
import type { NotificationItem } from '../../foundation/chat/records';
import type { CountUpdate } from '../../foundation/space/SpaceContext';
import { errorMessage } from '../../foundation/chat/errorMessage';

// The inbox's list and what changes it: the first page, older pages, marking read. A first-page
// load raises a generation number; answers begun under an older one are dropped, so a reload
// that overtakes a page of older entries is never mixed with it.

/** What the inbox screen shows. */
export interface InboxState {
  /** Null until the first load has ended. */
  items: NotificationItem[] | null;
  cursor: string | null;
  loadingMore: boolean;
  error: string | null;
}

/** The state before the first load has ended. */
export const initialInboxState: InboxState = {
  items: null,
  cursor: null,
  loadingMore: false,
  error: null,
};

/** The chat calls the inbox makes. */
export interface InboxCalls {
  list: (cursor?: string | null) => Promise<NotificationPage>;
  markRead: (which: { id: string } | 'all') => Promise<void>;
}

/** The inbox of one screen, writing the space context's unread count as it goes. */
export class InboxRuns {
  private generation = 0;
  private current: InboxState = initialInboxState;
  private readonly calls: InboxCalls;
  private readonly setCount: (update: CountUpdate) => void;
  private readonly onChange: (state: InboxState) => void;
  private readonly now: () => Date;
  private seenCount: number;

  constructor(options: {
    /** The space context's unread count when the screen opened. */
    seenCount?: number;
    calls: InboxCalls;
    setCount: (update: CountUpdate) => void;
    onChange: (state: InboxState) => void;
    now?: () => Date;
  }) {
    this.calls = options.calls;
    this.setCount = options.setCount;
    this.onChange = options.onChange;
    this.now = options.now ?? (() => new Date());
    this.seenCount = options.seenCount ?? 0;
  }

  /**
   * Takes note of the space context's unread count and tells whether it rose above the last one
   * seen: a new notification arrived, and the first page should load again. Counts the inbox
   * writes itself count as seen.
   */
  countRose(count: number): boolean {
    const rose = count > this.seenCount;
    this.seenCount = count;
    return rose;
  }

  private writeCount(count: number) {
    this.seenCount = count;
    this.setCount(count);
  }

  /** The state as it is now. */
  get state(): InboxState {
    return this.current;
  }

  private set(fields: Partial<InboxState>) {
    this.current = { ...this.current, ...fields };
    this.onChange(this.current);
  }

  /** Loads the first page, replacing the list and the unread count. */
  async load(): Promise<void> {
    const mine = ++this.generation;
    try {
      const page = await this.calls.list();
      if (mine !== this.generation) return;
      this.set({ items: page.notifications, cursor: page.nextCursor, error: null });
      this.writeCount(page.unreadCount);
    } catch (error) {
      if (mine !== this.generation) return;
      this.set({ error: errorMessage(error), items: this.current.items ?? [] });
    }
  }

  /** Loads the entries after the cursor; ignored without a cursor or while a page loads. */
  async more(): Promise<void> {
    const { cursor, loadingMore } = this.current;
    if (!cursor || loadingMore) return;
    const mine = this.generation;
    this.set({ loadingMore: true });
    try {
      const page = await this.calls.list(cursor);
      if (mine !== this.generation) return this.set({ loadingMore: false });
      this.set({
        items: [...(this.current.items ?? []), ...page.notifications],
        cursor: page.nextCursor,
        loadingMore: false,
      });
    } catch (error) {
      this.set(
        mine === this.generation
          ? { loadingMore: false, error: errorMessage(error) }
          : { loadingMore: false },
      );
    }
  }

  /** Marks an unread entry read at once and tells the service, ignoring its failure. */
  markOne(item: NotificationItem): void {
    if (item.read_at) return;
    const at = this.now().toISOString();
    this.set({
      items: (this.current.items ?? []).map((i) => (i.id === item.id ? { ...i, read_at: at } : i)),
    });
    this.setCount((count) => Math.max(0, count - 1));
    this.calls.markRead({ id: item.id }).catch(() => {
      // The row stays read here; the next load brings the service's values.
    });
  }

  /** Marks every entry read once the service agrees. */
  async markAll(): Promise<void> {
    this.set({ error: null });
    try {
      await this.calls.markRead('all');
    } catch (error) {
      this.set({ error: errorMessage(error) });
      return;
    }
    const at = this.now().toISOString();
    this.set({
      items: (this.current.items ?? []).map((i) => (i.read_at ? i : { ...i, read_at: at })),
    });
    this.writeCount(0);
  }
}
