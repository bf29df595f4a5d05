import type { ComponentType, ReactNode } from 'react';
import type { RouteObject } from 'react-router';
import { lazyScreen } from './lazyScreen';

type LoadedRoute = { Component?: ComponentType | null; element?: ReactNode };

/**
 * The routes with every route-level `lazy` loader turned into a lazily loaded element, so
 * screens declared the data router's way also load with their route under the component router.
 */
export function lazyElements(routes: RouteObject[]): RouteObject[] {
  return routes.map((route) => {
    const children = route.children ? lazyElements(route.children) : undefined;
    const load = route.lazy;
    if (typeof load !== 'function') return { ...route, children } as RouteObject;
    const Screen = lazyScreen(async () => {
      const loaded = (await load()) as LoadedRoute;
      const Component = loaded.Component;
      return () => (Component ? <Component /> : <>{loaded.element ?? null}</>);
    });
    return { ...route, lazy: undefined, children, element: <Screen /> } as RouteObject;
  });
}
