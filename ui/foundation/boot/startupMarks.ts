/** The steps of a start that the start-up benchmark reads back as performance marks. */
export type StartupStep =
  'script' | 'frame' | 'session' | 'routes' | 'spaces' | 'sidebar' | 'timeline';

const marked = new Set<StartupStep>();
const waiting = new Map<StartupStep, (() => void)[]>();

/** Marks the first time this page reaches `step` ("banterly:step"); later calls do nothing. */
export function markStartup(step: StartupStep): void {
  if (marked.has(step)) return;
  marked.add(step);
  globalThis.performance?.mark?.(`banterly:${step}`);
  for (const resolve of waiting.get(step) ?? []) resolve();
  waiting.delete(step);
}

/**
 * Marks whose cached frame this start paints before the session is read
 * ("banterly:cached-frame", the user id as its detail; an id is not a secret).
 */
export function markCachedFrame(userId: string): void {
  try {
    globalThis.performance?.mark?.('banterly:cached-frame', { detail: userId });
  } catch {
    // A page without user timing keeps no marks.
  }
}

/** Resolves once this page has reached `step` (at once when it already has). */
export function whenStartupReached(step: StartupStep): Promise<void> {
  if (marked.has(step)) return Promise.resolve();
  return new Promise((resolve) => waiting.set(step, [...(waiting.get(step) ?? []), resolve]));
}
