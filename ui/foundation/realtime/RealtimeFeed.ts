/** One broadcast as the backend library delivers it. */
export interface BroadcastMessage {
  event: string;
  payload?: unknown;
}

/** The parts of the backend library's realtime channel the feed uses. */
export interface FeedChannel {
  on(
    type: 'broadcast',
    filter: { event: string },
    callback: (message: BroadcastMessage) => void,
  ): unknown;
  subscribe(callback: (status: string, error?: Error) => void): unknown;
  teardown(): void;
}

/** The parts of the backend library's realtime client the feed uses. */
export interface FeedBackend {
  /** Hands the realtime connection the current access token. */
  reauthorise(): Promise<void>;
  /** Creates a private channel for `topic`. */
  channel(topic: string): FeedChannel;
  /** Leaves and forgets a channel. */
  removeChannel(channel: FeedChannel): Promise<unknown>;
  /** The channels the library still holds. */
  getChannels(): FeedChannel[];
}

/** A screen's interest in one topic. */
export interface FeedListener {
  /** Called with every broadcast on the topic. */
  onEvent?: (event: string, payload: unknown) => void;
  /** Called whenever the topic is (re)joined: the moment to reload what the screen shows. */
  onReady?: () => void;
}

/** The registry's record of one topic. */
export interface RealtimeTopicEntry {
  listeners: Set<FeedListener>;
  channel: FeedChannel | null;
  generation: number;
  failures: number;
  stopped: boolean;
  joined: boolean;
  closeTimer: ReturnType<typeof setTimeout> | null;
}

/** A join failure whose message reads as a refusal stops the topic at once. */
const refusal = /unauthori[sz]ed|not authori[sz]ed|permission|denied|forbidden/i;

/** Consecutive failed joins after which a topic gives up. */
export const maxJoinFailures = 6;

/** Where the feed reports what its joins say about the link to the backend. */
export interface FeedLinkReport {
  report(signal: 'reached' | 'feed-lost'): void;
}

/** The page's registry of realtime topics: one joined channel per topic, shared by all its listeners. */
export class RealtimeFeed {
  private readonly backend: FeedBackend;
  private readonly link: FeedLinkReport | null;
  private readonly entries = new Map<string, RealtimeTopicEntry>();
  private readonly pendingRemovals = new Map<string, Promise<void>>();

  constructor(backend: FeedBackend, link: FeedLinkReport | null = null) {
    this.backend = backend;
    this.link = link;
  }

  /** Listens to `topic` and returns the operation that stops listening. */
  subscribe(topic: string, listener: FeedListener): () => void {
    let entry = this.entries.get(topic);
    if (entry) {
      if (entry.closeTimer !== null) {
        clearTimeout(entry.closeTimer);
        entry.closeTimer = null;
      }
      if (entry.joined) listener.onReady?.();
    } else {
      entry = {
        listeners: new Set(),
        channel: null,
        generation: 0,
        failures: 0,
        stopped: false,
        joined: false,
        closeTimer: null,
      };
      this.entries.set(topic, entry);
      void this.start(topic, entry);
    }
    const held = entry;
    held.listeners.add(listener);
    return () => {
      if (!held.listeners.delete(listener) || held.listeners.size > 0) return;
      if (held.closeTimer !== null) return;
      // Closing on the next turn lets a screen that leaves and re-enters in one render keep the join.
      held.closeTimer = setTimeout(() => {
        held.closeTimer = null;
        if (this.entries.get(topic) === held) this.entries.delete(topic);
        this.stop(topic, held);
      }, 0);
    };
  }

  /** Rejoins every topic, for when the user's access may have changed. */
  restartAll(): void {
    for (const [topic, entry] of this.entries) {
      if (entry.channel) this.removeChannel(topic, entry.channel);
      entry.channel = null;
      entry.failures = 0;
      void this.start(topic, entry);
    }
  }

  /** Rejoins every topic that gave up. */
  resumeStopped(): void {
    for (const [topic, entry] of this.entries) {
      if (!entry.stopped) continue;
      entry.failures = 0;
      void this.start(topic, entry);
    }
  }

  /** The registry's entry for `topic`, for inspection. */
  entry(topic: string): Readonly<RealtimeTopicEntry> | undefined {
    return this.entries.get(topic);
  }

  private async start(topic: string, entry: RealtimeTopicEntry): Promise<void> {
    entry.stopped = false;
    entry.joined = false;
    const generation = ++entry.generation;
    const pending = this.pendingRemovals.get(topic);
    if (pending) await pending;
    try {
      await this.backend.reauthorise();
    } catch {
      // The join itself reports the problem.
    }
    if (entry.generation !== generation) return;
    const channel = this.backend.channel(topic);
    channel.on('broadcast', { event: '*' }, (message) => {
      for (const listener of [...entry.listeners])
        listener.onEvent?.(message.event, message.payload);
    });
    entry.channel = channel;
    channel.subscribe((status, error) => {
      if (entry.generation !== generation) return;
      if (status === 'SUBSCRIBED') {
        entry.failures = 0;
        entry.joined = true;
        this.link?.report('reached');
        for (const listener of [...entry.listeners]) listener.onReady?.();
      } else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT') {
        entry.joined = false;
        entry.failures += 1;
        const refused = refusal.test(error?.message ?? '');
        // A refusal is an answer about access, not a lost link.
        if (!refused) this.link?.report('feed-lost');
        if (refused || entry.failures >= maxJoinFailures) this.stop(topic, entry);
      }
    });
  }

  private stop(topic: string, entry: RealtimeTopicEntry): void {
    entry.stopped = true;
    entry.joined = false;
    entry.generation += 1;
    if (entry.channel) this.removeChannel(topic, entry.channel);
    entry.channel = null;
  }

  private removeChannel(topic: string, channel: FeedChannel): void {
    const removal: Promise<void> = Promise.resolve()
      .then(() => this.backend.removeChannel(channel))
      .catch(() => undefined)
      .then(() => {
        if (this.backend.getChannels().includes(channel)) channel.teardown();
      })
      .catch(() => undefined)
      .then(() => {
        if (this.pendingRemovals.get(topic) === removal) this.pendingRemovals.delete(topic);
      });
    this.pendingRemovals.set(topic, removal);
  }
}
