import { describe, expect, it, vi } from 'vitest';
import { ConnectionMonitor, type MonitorClock } from './ConnectionMonitor';
import {
  nextConnectionStatus,
  type ConnectionSignal,
  type ConnectionStatus,
} from './connectionStatus';
import { reportingFetch } from './reportingFetch';

describe('nextConnectionStatus', () => {
  it.each<[ConnectionStatus, ConnectionSignal, ConnectionStatus]>([
    ['online', 'feed-lost', 'reconnecting'],
    ['online', 'unreachable', 'offline'],
    ['online', 'reached', 'online'],
    ['online', 'settled', 'online'],
    ['reconnecting', 'feed-lost', 'reconnecting'],
    ['reconnecting', 'unreachable', 'offline'],
    ['reconnecting', 'reached', 'back'],
    ['offline', 'feed-lost', 'offline'],
    ['offline', 'reached', 'back'],
    ['offline', 'settled', 'offline'],
    ['back', 'feed-lost', 'reconnecting'],
    ['back', 'unreachable', 'offline'],
    ['back', 'reached', 'back'],
    ['back', 'settled', 'online'],
  ])('from %s, %s leads to %s', (status, signal, next) => {
    expect(nextConnectionStatus(status, signal)).toBe(next);
  });
});

function manualClock() {
  const timers: (() => void)[] = [];
  const clock: MonitorClock = {
    setTimeout: (callback) => timers.push(callback),
    clearTimeout: (handle) => {
      timers[(handle as number) - 1] = () => undefined;
    },
  };
  return { clock, fire: () => timers.splice(0).forEach((run) => run()) };
}

describe('ConnectionMonitor', () => {
  it('tells of a return once per loss, and settles "back" into quiet', () => {
    const { clock, fire } = manualClock();
    const monitor = new ConnectionMonitor(clock);
    const restored = vi.fn();
    monitor.onRestored(restored);
    monitor.report('reached');
    expect(restored).not.toHaveBeenCalled();
    monitor.report('unreachable');
    monitor.report('reached');
    monitor.report('reached');
    expect(restored).toHaveBeenCalledOnce();
    expect(monitor.current()).toBe('back');
    fire();
    expect(monitor.current()).toBe('online');
  });

  it('keeps a fresh loss when the "back" timer of an earlier return runs late', () => {
    const { clock, fire } = manualClock();
    const monitor = new ConnectionMonitor(clock);
    monitor.report('unreachable');
    monitor.report('reached');
    monitor.report('feed-lost');
    fire();
    expect(monitor.current()).toBe('reconnecting');
  });
});

describe('reportingFetch', () => {
  it.each([
    [
      'an answer, even an error status',
      () => Promise.resolve(new Response('', { status: 500 })),
      'reached',
    ],
    ['no answer', () => Promise.reject(new TypeError('Failed to fetch')), 'unreachable'],
    ['an aborted request', () => Promise.reject(new DOMException('stopped', 'AbortError')), null],
  ])('reports %s', async (_, send, signal) => {
    const monitor = { report: vi.fn() };
    const fetcher = reportingFetch(monitor, send as typeof fetch);
    await fetcher('/x').catch(() => undefined);
    if (signal) expect(monitor.report).toHaveBeenCalledWith(signal);
    else expect(monitor.report).not.toHaveBeenCalled();
  });
});
