import { lazy, useEffect, useState, type ComponentType, type ReactElement } from 'react';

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
  // Set by an explicit early start only: a load the lazy screen starts itself suspends as usual,
  // so that a navigation keeps showing the screen before until the next one is there.
  let early: Promise<ComponentType<P>> | null = null;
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
    const [Component, setComponent] = useState(() => loaded);
    // A script already on its way (the start preloads the last screen beside the frame) is
    // waited for without suspending: a suspended screen would be revealed no sooner than React's
    // reveal throttle allows, 300 ms after the frame around it painted.
    const [onItsWay, setOnItsWay] = useState(() => (loaded ? null : early));
    useEffect(() => {
      if (!onItsWay) return undefined;
      let live = true;
      onItsWay.then(
        (component) => {
          if (live) setComponent(() => component);
        },
        () => {
          // Loaded again, suspending, by the lazy screen below.
          if (live) setOnItsWay(null);
        },
      );
      return () => {
        live = false;
      };
    }, [onItsWay]);
    if (Component) return <Component {...props} />;
    return onItsWay ? <></> : <Suspending {...props} />;
  }
  Screen.preload = () => {
    const started = preload();
    if (!loaded && early === null) {
      early = started;
      started.catch(() => {
        if (early === started) early = null;
      });
    }
    return started;
  };
  return Screen;
}
