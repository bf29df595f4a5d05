import { describe, expect, it, vi } from 'vitest';

// Which screens' scripts have been loaded, in order.
const loaded = vi.hoisted(() => [] as string[]);

vi.mock('../foundation/routes/SpaceRoute', () => {
  loaded.push('frame');
  return { SpaceRoute: () => null };
});
vi.mock('../foundation/spaces/SpacesScreen', () => {
  loaded.push('spaces');
  return { SpacesScreen: () => null };
});

describe('preloadStartScreens', () => {
  it('has a start on the spaces screen wait for that screen only, and load the frame after its paint', async () => {
    const { preloadStartScreens } = await import('./routeTable');
    const { markStartup } = await import('../foundation/boot/startupMarks');
    await preloadStartScreens(false);
    expect(loaded).toEqual(['spaces']);
    markStartup('spaces');
    await vi.waitFor(() => expect(loaded).toEqual(['spaces', 'frame']));
  });
});
