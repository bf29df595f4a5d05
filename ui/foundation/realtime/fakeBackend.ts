import type { BroadcastMessage, FeedBackend, FeedChannel } from './RealtimeFeed';

/** A channel the test drives by hand: it reports join statuses and delivers broadcasts. */
export class FakeChannel implements FeedChannel {
  readonly topic: string;
  private broadcast: ((message: BroadcastMessage) => void) | null = null;
  private status: ((status: string, error?: Error) => void) | null = null;
  tornDown = false;

  constructor(topic: string) {
    this.topic = topic;
  }

  on(_type: 'broadcast', _filter: { event: string }, callback: (m: BroadcastMessage) => void) {
    this.broadcast = callback;
    return this;
  }

  subscribe(callback: (status: string, error?: Error) => void) {
    this.status = callback;
    return this;
  }

  teardown() {
    this.tornDown = true;
  }

  /** Reports a join status as the library would. */
  report(status: string, message?: string) {
    this.status?.(status, message === undefined ? undefined : new Error(message));
  }

  /** Delivers one broadcast. */
  send(event: string, payload: unknown = {}) {
    this.broadcast?.({ event, payload });
  }
}

/** A stand-in for the backend library's realtime client that records every channel it makes. */
export class FakeBackend implements FeedBackend {
  readonly created: FakeChannel[] = [];
  readonly held = new Set<FakeChannel>();
  /** When set, removals wait for this promise before finishing. */
  removalGate: Promise<void> | null = null;
  /** When true, a removal fails and leaves the channel listed. */
  failRemovals = false;

  async reauthorise() {}

  channel(topic: string) {
    const channel = new FakeChannel(topic);
    this.created.push(channel);
    this.held.add(channel);
    return channel;
  }

  async removeChannel(channel: FeedChannel) {
    if (this.removalGate) await this.removalGate;
    if (this.failRemovals) throw new Error('socket closed');
    this.held.delete(channel as FakeChannel);
    return 'ok';
  }

  getChannels() {
    return [...this.held];
  }

  /** The channels made for `topic`, oldest first. */
  channelsFor(topic: string) {
    return this.created.filter((channel) => channel.topic === topic);
  }

  /** The newest channel made for `topic`. */
  last(topic: string): FakeChannel {
    const channels = this.channelsFor(topic);
    if (channels.length === 0) throw new Error(`no channel for ${topic}`);
    return channels[channels.length - 1]!;
  }
}

/** Lets pending promise callbacks and zero-delay timers run. */
export function settle(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
