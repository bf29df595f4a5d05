import {
  nextConnectionStatus,
  type ConnectionSignal,
  type ConnectionStatus,
} from './connectionStatus';

/** How long "Back online" stays before the notice goes away. */
export const backNoticeMs = 4000;

/** Timers the monitor uses, replaceable in tests. */
export interface MonitorClock {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const realClock: MonitorClock = {
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** Holds the page's connection status, fed by requests and the realtime feed, and tells listeners. */
export class ConnectionMonitor {
  private status: ConnectionStatus = 'online';
  private readonly listeners = new Set<() => void>();
  private readonly restoredListeners = new Set<() => void>();
  private settleTimer: unknown = null;
  private readonly clock: MonitorClock;

  constructor(clock: MonitorClock = realClock) {
    this.clock = clock;
  }

  /** The current status. */
  current(): ConnectionStatus {
    return this.status;
  }

  /** Moves the status by one signal and tells the listeners when it changed. */
  report(signal: ConnectionSignal): void {
    const before = this.status;
    const after = nextConnectionStatus(before, signal);
    if (after === before) return;
    this.status = after;
    if (this.settleTimer !== null) {
      this.clock.clearTimeout(this.settleTimer);
      this.settleTimer = null;
    }
    if (after === 'back') {
      this.settleTimer = this.clock.setTimeout(() => {
        this.settleTimer = null;
        this.report('settled');
      }, backNoticeMs);
    }
    for (const listener of [...this.listeners]) listener();
    if (after === 'back') for (const listener of [...this.restoredListeners]) listener();
  }

  /** Calls `listener` on every change of status; returns the operation that stops it. */
  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** Calls `listener` each time the link returns after being lost; returns the stop operation. */
  onRestored(listener: () => void): () => void {
    this.restoredListeners.add(listener);
    return () => this.restoredListeners.delete(listener);
  }
}
