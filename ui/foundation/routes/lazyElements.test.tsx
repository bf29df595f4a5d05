import { render, screen } from '@testing-library/react';
import { Suspense, useMemo } from 'react';
import { MemoryRouter, useRoutes, type RouteObject } from 'react-router';
import { describe, expect, it } from 'vitest';
import { lazyElements } from './lazyElements';

function Routes({ routes }: { routes: RouteObject[] }) {
  return useRoutes(useMemo(() => lazyElements(routes), [routes]));
}

describe('lazyElements', () => {
  it.each([
    ['a component', async () => ({ Component: () => <h1>People</h1> })],
    ['an element', async () => ({ element: <h1>People</h1> })],
  ])('shows a nested route whose loader yields %s', async (_, load) => {
    const routes: RouteObject[] = [
      { path: '/s/:spaceId', children: [{ path: 'people', lazy: load }] },
    ];
    render(
      <MemoryRouter initialEntries={['/s/s1/people']}>
        <Suspense fallback={null}>
          <Routes routes={routes} />
        </Suspense>
      </MemoryRouter>,
    );
    expect(await screen.findByRole('heading', { name: 'People' })).toBeInTheDocument();
  });
});
