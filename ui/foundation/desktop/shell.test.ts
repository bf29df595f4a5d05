import { afterEach, describe, expect, it, vi } from 'vitest';
import { deepLinkUrls, isDesktop, onDeepLink } from './shell';

afterEach(() => {
  delete window.__HEARTHKIT__;
});

describe('deepLinkUrls', () => {
  it.each([
    [['banterly-desktop://auth/callback?code=1'], ['banterly-desktop://auth/callback?code=1']],
    ['["a://b","c://d"]', ['a://b', 'c://d']],
    [['ok://x', 42, null], ['ok://x']],
    ['not json', []],
    [{ url: 'x' }, []],
    [null, []],
  ])('reads %j as %j', (payload, urls) => {
    expect(deepLinkUrls(payload)).toEqual(urls);
  });
});

describe('onDeepLink', () => {
  it('is refused outside the desktop shell', async () => {
    expect(isDesktop()).toBe(false);
    await expect(onDeepLink(() => {})).rejects.toThrow('The desktop shell is not available.');
  });

  it("hands the event's URL list to the handler", async () => {
    let deliver: (message: { event: string; payload: unknown }) => void = () => {};
    const unlisten = vi.fn();
    window.__HEARTHKIT__ = {
      invoke: vi.fn(),
      listen: vi.fn(async (_event, handler) => {
        deliver = handler;
        return unlisten;
      }),
    };
    const handler = vi.fn();
    const stop = await onDeepLink(handler);
    expect(window.__HEARTHKIT__.listen).toHaveBeenCalledWith(
      'deep-link://new-url',
      expect.any(Function),
    );
    deliver({ event: 'deep-link://new-url', payload: ['banterly-desktop://auth/callback?code=2'] });
    expect(handler).toHaveBeenCalledWith(['banterly-desktop://auth/callback?code=2']);
    stop();
    expect(unlisten).toHaveBeenCalled();
  });
});
