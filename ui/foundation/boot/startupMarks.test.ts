import { afterEach, describe, expect, it } from 'vitest';
import { markStartup } from './startupMarks';

describe('markStartup', () => {
  afterEach(() => performance.clearMarks());

  it('marks each step once, at the first time it is reached', () => {
    markStartup('routes');
    markStartup('routes');
    markStartup('sidebar');
    const names = performance.getEntriesByType('mark').map((entry) => entry.name);
    expect(names).toEqual(['banterly:routes', 'banterly:sidebar']);
  });
});
