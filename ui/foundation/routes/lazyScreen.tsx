import { lazy, useState, type ComponentType, type ReactElement } from 'react';

/** A screen that loads with its route; `preload` starts (or joins) the loading early. */
export interface LazyScreen<P extends object> {
  (props: P): ReactElement;
  preload(): Promise<ComponentType<P>>;
}

/**
 * A screen loaded with its route that renders at once when its script has already arrived.
 * `React.lazy` suspends on every first render, even of a loaded module, and React holds back
 * what a suspended boundary reveals for a moment: at start that showed a blank page between the
 * steps of a route that was ready all along.
 */
export function lazyScreen<P extends object>(load: () => Promise<ComponentType<P>>): LazyScreen<P> {
  let loaded: ComponentType<P> | null = null;
  let pending: Promise<ComponentType<P>> | null = null;
  const preload = () => {
    pending ??= load().then(
      (component) => (loaded = component),
      (error: unknown) => {
        // A failed load (say, a dropped connection) is tried again by the next render.
        pending = null;
        throw error;
      },
    );
    return pending;
  };
  const Suspending = lazy(() => preload().then((component) => ({ default: component })));
  function Screen(props: P) {
    // Chosen once per mounted screen: switching components later would remount it.
    const [Component] = useState(() => loaded);
    return Component ? <Component {...props} /> : <Suspending {...props} />;
  }
  Screen.preload = preload;
  return Screen;
}
