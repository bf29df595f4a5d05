/** The steps of a start that the start-up benchmark reads back as performance marks. */
export type StartupStep = 'script' | 'session' | 'routes' | 'sidebar' | 'timeline';

const marked = new Set<StartupStep>();

/** Marks the first time this page reaches `step` ("banterly:step"); later calls do nothing. */
export function markStartup(step: StartupStep): void {
  if (marked.has(step)) return;
  marked.add(step);
  globalThis.performance?.mark?.(`banterly:${step}`);
}
