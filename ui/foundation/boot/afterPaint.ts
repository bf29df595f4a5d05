/** Resolves once the page has painted what it rendered before (two animation frames on). */
export function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== 'function') {
      setTimeout(resolve, 0);
      return;
    }
    requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
  });
}

/** Resolves once `step` has resolved and the page has painted after it, or after `limitMs` at most. */
export function paintedAfter(step: Promise<void>, limitMs: number): Promise<void> {
  return Promise.race([
    step.then(afterNextPaint),
    new Promise<void>((resolve) => setTimeout(resolve, limitMs)),
  ]);
}
