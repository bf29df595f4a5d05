import { useEffect, useState } from 'react';
import { Link } from 'react-router';
import { errorMessage } from '../chat/errorMessage';
import { chatApi, supabase } from '../session/backend';
import { useSession } from '../session/useSession';
import { ToastHost } from '../shared/ToastHost';
import type { Role, Space } from '../space/types';

/**
 * The page root: the user's spaces and "Sign out".
 * FIXME: starting, joining and opening the last space come with the spaces screen.
 */
export function HomeScreen() {
  const { session } = useSession();
  const [spaces, setSpaces] = useState<Space[] | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    chatApi
      .get<{ spaces?: { space: Space; role: Role }[] }>('/spaces')
      .then((answer) => live && setSpaces((answer?.spaces ?? []).map((entry) => entry.space)))
      .catch((thrown: unknown) => live && setError(errorMessage(thrown)));
    return () => {
      live = false;
    };
  }, []);

  return (
    <main className="mx-auto flex w-full max-w-[36rem] flex-col gap-4 p-8">
      <div className="flex items-center justify-between">
        <h1 className="text-2xl font-bold">Your spaces</h1>
        <button
          type="button"
          onClick={() => void supabase.auth.signOut()}
          className="rounded-xl border border-neutral-300 px-3 py-1.5 text-sm font-semibold"
        >
          Sign out
        </button>
      </div>
      <p className="text-sm text-neutral-600">{session?.user.email}</p>
      {error && <p role="alert">{error}</p>}
      <ul className="flex flex-col gap-2">
        {spaces?.map((space) => (
          <li key={space.id}>
            <Link to={`/s/${space.id}`} className="font-semibold text-brand-600">
              {space.name}
            </Link>
          </li>
        ))}
      </ul>
      <ToastHost />
    </main>
  );
}
