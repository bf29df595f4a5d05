import { useState } from 'react';
import { createHashRouter, RouterProvider, type RouteObject } from 'react-router';
import { useSession } from '../session/useSession';
import { SignInScreen } from '../signin/SignInScreen';

function SignedIn({ routes }: { routes: RouteObject[] }) {
  // One router per signed-in stretch; the hash keeps the address across sign-out and back.
  const [router] = useState(() => createHashRouter(routes));
  return <RouterProvider router={router} />;
}

/** Nothing while the session loads, the sign-in screen without one, else the routes. */
export function RouteGate({ routes }: { routes: RouteObject[] }) {
  const { session, loading } = useSession();
  if (loading) return null;
  if (!session) return <SignInScreen />;
  return <SignedIn routes={routes} />;
}
