import { lazy, Suspense } from 'react';

// The toast library arrives after the frame has painted; toasts raised before it wait for it.
const ToastStack = lazy(() =>
  import('./ToastStack').then((module) => ({ default: module.ToastStack })),
);

/** The toast stack at the top right, which also shows flash toasts handed over through storage. */
export function ToastHost() {
  return (
    <Suspense fallback={null}>
      <ToastStack />
    </Suspense>
  );
}
