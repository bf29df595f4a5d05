import { afterEach, describe, expect, it, vi } from 'vitest';
import { openFile, openOutsideLink } from './outside';

afterEach(() => vi.restoreAllMocks());

describe('openOutsideLink', () => {
  it('hands the link to the system, falling back to a detached browser window', async () => {
    const opened = vi.spyOn(window, 'open').mockReturnValue(null);
    const openUrl = vi.fn(async () => {});
    await openOutsideLink('https://example.com', { isDesktop: () => true, openUrl });
    expect(openUrl).toHaveBeenCalledWith('https://example.com');
    expect(opened).not.toHaveBeenCalled();
    await openOutsideLink('https://example.com', {
      isDesktop: () => false,
      openUrl: async () => Promise.reject(new Error('not in the shell')),
    });
    expect(opened).toHaveBeenCalledWith('https://example.com', '_blank', 'noopener,noreferrer');
  });
});

describe('openFile', () => {
  it('passes a refused open inside the shell on to the caller', async () => {
    const openUrl = vi.fn(async () => Promise.reject(new Error('refused')));
    await expect(openFile('https://f/x.pdf', { isDesktop: () => true, openUrl })).rejects.toThrow(
      'refused',
    );
  });

  it('clicks a temporary download link outside the shell', async () => {
    const clicked: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicked.push(this);
    });
    await openFile('https://f/x.pdf', { isDesktop: () => false, openUrl: vi.fn() });
    expect(clicked[0]).toMatchObject({ href: 'https://f/x.pdf', rel: 'noopener noreferrer' });
    expect(clicked[0]?.hasAttribute('download')).toBe(true);
    expect(clicked[0]?.isConnected).toBe(false);
  });
});
