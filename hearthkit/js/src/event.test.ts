import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, isDesktop, NOT_IN_SHELL, type HearthkitGlobal, type ShellEvent } from './core';
import { onOpenUrl } from './deep-link';
import { once } from './event';
import { secretSet } from './secrets';

// A stand-in for the shell's injected marker that records invocations and delivers events.
function fakeShell() {
  const handlers = new Map<string, Set<(event: ShellEvent<unknown>) => void>>();
  const calls: [string, unknown][] = [];
  const global: HearthkitGlobal = {
    invoke: vi.fn((command: string, args?: Record<string, unknown>) => {
      calls.push([command, args]);
      return command === 'fails'
        ? Promise.reject('command fails not found')
        : Promise.resolve(null);
    }),
    listen: (event, handler) => {
      const set = handlers.get(event) ?? new Set();
      handlers.set(event, set);
      set.add(handler);
      return Promise.resolve(() => set.delete(handler));
    },
  };
  const deliver = (event: string, payload: unknown) =>
    handlers.get(event)?.forEach((handler) => handler({ event, payload }));
  return { global, calls, deliver };
}

afterEach(() => {
  delete window.__HEARTHKIT__;
});

describe('invoke', () => {
  it('rejects outside the desktop shell', async () => {
    expect(isDesktop()).toBe(false);
    await expect(invoke('secret_get', { key: 'k' })).rejects.toThrow(NOT_IN_SHELL);
  });

  it('passes named arguments and turns error texts into errors', async () => {
    const shell = fakeShell();
    window.__HEARTHKIT__ = shell.global;
    await secretSet('k', 'v');
    expect(shell.calls).toEqual([['secret_set', { key: 'k', value: 'v' }]]);
    await expect(invoke('fails')).rejects.toThrow('command fails not found');
  });
});

describe('once', () => {
  it('delivers only the first event', async () => {
    const shell = fakeShell();
    window.__HEARTHKIT__ = shell.global;
    const seen: unknown[] = [];
    await once<string>('x', (event) => seen.push(event.payload));
    shell.deliver('x', 'first');
    shell.deliver('x', 'second');
    expect(seen).toEqual(['first']);
  });
});

describe('onOpenUrl', () => {
  it('hands over lists of URL texts and ignores malformed payloads', async () => {
    const shell = fakeShell();
    window.__HEARTHKIT__ = shell.global;
    const batches: string[][] = [];
    const stop = await onOpenUrl((urls) => batches.push(urls));
    shell.deliver('deep-link://new-url', ['banterly-desktop://auth/callback?code=1']);
    shell.deliver('deep-link://new-url', 'not a list');
    shell.deliver('deep-link://new-url', [3]);
    stop();
    shell.deliver('deep-link://new-url', ['banterly-desktop://late']);
    expect(batches).toEqual([['banterly-desktop://auth/callback?code=1']]);
  });
});
