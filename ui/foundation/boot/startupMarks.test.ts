import { afterEach, describe, expect, it } from 'vitest';
import { markStartup, whenStartupReached } from './startupMarks';

describe('markStartup', () => {
  afterEach(() => performance.clearMarks());

  it('marks each step once, at the first time it is reached', () => {
    markStartup('routes');
    markStartup('routes');
    markStartup('sidebar');
    const names = performance.getEntriesByType('mark').map((entry) => entry.name);
    expect(names).toEqual(['banterly:routes', 'banterly:sidebar']);
  });

  it('tells waiters when a step is reached, and later ones at once', async () => {
    const reached: string[] = [];
    const early = whenStartupReached('timeline').then(() => reached.push('early'));
    await Promise.resolve();
    expect(reached).toEqual([]);
    markStartup('timeline');
    await early;
    await whenStartupReached('timeline').then(() => reached.push('late'));
    expect(reached).toEqual(['early', 'late']);
  });
});
