import { act, render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { lazyScreen } from './lazyScreen';

function People({ spaceId }: { spaceId: string }) {
  return <h1>People of {spaceId}</h1>;
}

function renderScreen(element: React.ReactNode) {
  return render(<Suspense fallback={<p>loading</p>}>{element}</Suspense>);
}

describe('lazyScreen', () => {
  it('renders a preloaded screen at once, without the fallback', async () => {
    const Screen = lazyScreen(async () => People);
    await Screen.preload();
    renderScreen(<Screen spaceId="s1" />);
    expect(screen.getByRole('heading')).toHaveTextContent('People of s1');
    expect(screen.queryByText('loading')).not.toBeInTheDocument();
  });

  it('suspends until a screen not loaded yet arrives, loading it once', async () => {
    const load = vi.fn(async () => People);
    const Screen = lazyScreen(load);
    renderScreen(<Screen spaceId="s2" />);
    expect(screen.getByText('loading')).toBeInTheDocument();
    expect(await screen.findByRole('heading')).toHaveTextContent('People of s2');
    await Screen.preload();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('keeps a mounted screen (and its state) when the module arrives meanwhile', async () => {
    let resolve: (component: typeof People) => void = () => {};
    const Screen = lazyScreen(() => new Promise<typeof People>((done) => (resolve = done)));
    const view = renderScreen(<Screen spaceId="s3" />);
    await act(async () => resolve(People));
    const heading = await screen.findByRole('heading');
    view.rerender(
      <Suspense fallback={<p>loading</p>}>
        <Screen spaceId="s4" />
      </Suspense>,
    );
    expect(screen.getByRole('heading')).toBe(heading);
    expect(heading).toHaveTextContent('People of s4');
  });

  it('waits for a load already on its way without suspending, then renders the screen', async () => {
    let resolve: (component: typeof People) => void = () => {};
    const Screen = lazyScreen(() => new Promise<typeof People>((done) => (resolve = done)));
    void Screen.preload();
    renderScreen(<Screen spaceId="s5" />);
    expect(screen.queryByText('loading')).not.toBeInTheDocument();
    expect(screen.queryByRole('heading')).not.toBeInTheDocument();
    await act(async () => resolve(People));
    expect(screen.getByRole('heading')).toHaveTextContent('People of s5');
  });

  it('loads again, suspending, when the load on its way fails', async () => {
    const load = vi
      .fn<() => Promise<typeof People>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue(People);
    const Screen = lazyScreen(load);
    const failing = Screen.preload().catch(() => undefined);
    renderScreen(<Screen spaceId="s6" />);
    await act(async () => failing);
    expect(await screen.findByRole('heading')).toHaveTextContent('People of s6');
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('loads again after a failed load', async () => {
    const load = vi
      .fn<() => Promise<typeof People>>()
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValue(People);
    const Screen = lazyScreen(load);
    await expect(Screen.preload()).rejects.toThrow('offline');
    await expect(Screen.preload()).resolves.toBe(People);
  });
});
