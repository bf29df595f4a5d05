import { useCallback, useEffect, useLayoutEffect, useRef, useState, type FormEvent } from 'react';
import { Link, useLocation, useNavigate } from 'react-router';
import { markStartup } from '../boot/startupMarks';
import type { ChatApi } from '../chat/ChatApi';
import { errorMessage } from '../chat/errorMessage';
import { chatApi } from '../session/backend';
import { useSession, useShownUserId } from '../session/useSession';
import { LastPlace } from '../shared/LastPlace';
import { Spinner } from '../shared/Spinner';
import { ToastHost } from '../shared/ToastHost';
import { spaceColourCss } from '../shell/spaceColourCss';
import { loadSpaces } from '../space/loadSpace';
import {
  isSpaceList,
  sharedSnapshotCache,
  snapshotKeys,
  type SnapshotCache,
} from '../space/SnapshotCache';
import type { Space, SpaceEntry } from '../space/types';
import { joinRequest } from './joinRequest';
import { spaceToOpen, wantsChoice } from './spaceToOpen';
import { primaryButton } from '../shared/buttonStyles';
import { ErrorBanner } from '../shared/ErrorBanner';

/** Signs out through the authentication client, loaded with the first use. */
function signOutHere(): Promise<unknown> {
  return import('../session/authClient').then((module) => module.signOut());
}

/**
 * The page root: opens the user's space by itself, or lists spaces and lets them start or join
 * one. A start of someone in no space paints it from their cached list before the session is read;
 * the list is asked for once it has been.
 */
export function SpacesScreen(props: {
  api?: ChatApi;
  cache?: SnapshotCache;
  signOut?: () => Promise<unknown>;
}) {
  const { api = chatApi, cache = sharedSnapshotCache() } = props;
  const signOut = props.signOut ?? signOutHere;
  const sessionUserId = useSession().session?.user.id ?? null;
  const userId = useShownUserId();
  const navigate = useNavigate();
  const choose = wantsChoice(useLocation().search);
  // The cached list is in the first paint; the spaces it holds are opened by the effect below.
  const [spaces, setSpaces] = useState<SpaceEntry[] | null>(() =>
    userId ? (cache.readNow(snapshotKeys.spaces(userId), isSpaceList) ?? null) : null,
  );
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<'create' | 'join' | null>(null);
  const [name, setName] = useState('');
  const [code, setCode] = useState('');
  const opened = useRef(false);
  const fresh = useRef(false);
  useLayoutEffect(() => markStartup('spaces'), []);

  const show = useCallback(
    (list: SpaceEntry[]) => {
      setSpaces(list);
      if (choose || opened.current) return;
      const id = spaceToOpen(list, LastPlace.space());
      if (id === null) return;
      opened.current = true;
      navigate(`/s/${id}`, { replace: true });
    },
    [choose, navigate],
  );

  const load = useCallback(async () => {
    try {
      const list = await loadSpaces(api);
      fresh.current = true;
      setError(null);
      if (sessionUserId) cache.write(snapshotKeys.spaces(sessionUserId), list);
      show(list);
    } catch (thrown) {
      setError(errorMessage(thrown));
      setSpaces((prev) => prev ?? []);
    }
  }, [api, cache, show, sessionUserId]);

  useEffect(() => {
    let live = true;
    if (userId) {
      void cache.readLater(snapshotKeys.spaces(userId), isSpaceList).then((list) => {
        if (live && list && !fresh.current) show(list);
      });
    }
    return () => {
      live = false;
    };
  }, [cache, show, userId]);

  useEffect(() => {
    // Painted for the last user before the session is read: nothing is asked of the service
    // until it confirms them (else sign-in or their own routes replace this screen).
    if (!sessionUserId) return;
    // load sets state only after the network answers, never synchronously.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    void load();
  }, [load, sessionUserId]);

  async function run(kind: 'create' | 'join', call: () => Promise<{ space?: Space } | null>) {
    setBusy(kind);
    setError(null);
    try {
      const answer = await call();
      if (answer?.space?.id) navigate(`/s/${answer.space.id}`);
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      setBusy(null);
    }
  }

  function create(event: FormEvent) {
    event.preventDefault();
    const trimmed = name.trim();
    if (!trimmed || busy) return;
    void run('create', () => api.post('/spaces', { name: trimmed }));
  }

  function join(event: FormEvent) {
    event.preventDefault();
    if (!code.trim() || busy) return;
    const request = joinRequest(code);
    void run('join', () => api.post(request.path, request.body));
  }

  return (
    <main className="min-h-full bg-neutral-50">
      <header className="flex items-center justify-between border-b border-neutral-200 bg-white px-6 py-3">
        <h1 className="text-xl font-bold">Spaces</h1>
        <button
          type="button"
          onClick={() => void signOut()}
          className="rounded-xl border border-neutral-300 px-3 py-1.5 text-sm font-semibold"
        >
          Sign out
        </button>
      </header>
      <div className="mx-auto flex w-full max-w-[36rem] flex-col gap-6 p-6">
        {error && <ErrorBanner message={error} onRetry={() => void load()} />}
        {spaces === null ? (
          <div className="flex justify-center py-6 text-neutral-500">
            <Spinner size={24} label="Loading spaces" />
          </div>
        ) : spaces.length > 0 ? (
          <section>
            <h2 className="mb-3 text-base font-bold">Your spaces</h2>
            <ul className="flex flex-wrap gap-2">
              {spaces.map((space) => (
                <li key={space.id}>
                  <Link
                    to={`/s/${space.id}`}
                    style={{ background: spaceColourCss(space.color) }}
                    className="flex items-center gap-2 rounded-full px-4 py-2 text-sm font-semibold text-neutral-50"
                  >
                    {space.icon_url && (
                      <img src={space.icon_url} alt="" className="size-5 rounded object-cover" />
                    )}
                    {space.name}
                  </Link>
                </li>
              ))}
            </ul>
          </section>
        ) : (
          <p className="text-sm text-neutral-600">
            A space is where your team talks. Start one, or join one you&apos;ve been invited to.
          </p>
        )}
        <form onSubmit={create} className="flex flex-col gap-2">
          <h2 className="text-base font-bold">Start a space</h2>
          <label className="text-sm font-semibold" htmlFor="space-name">
            Space name
          </label>
          <input
            id="space-name"
            value={name}
            maxLength={80}
            onChange={(event) => setName(event.target.value)}
            className="h-10 rounded-xl border border-neutral-300 px-3"
          />
          <SubmitButton
            label="Create space"
            running={busy === 'create'}
            disabled={!name.trim() || busy !== null}
          />
        </form>
        <form onSubmit={join} className="flex flex-col gap-2">
          <h2 className="text-base font-bold">Join your team</h2>
          <label className="text-sm font-semibold" htmlFor="space-code">
            Invite code or link
          </label>
          <input
            id="space-code"
            value={code}
            autoCapitalize="off"
            autoCorrect="off"
            autoComplete="off"
            spellCheck={false}
            onChange={(event) => setCode(event.target.value)}
            className="h-10 rounded-xl border border-neutral-300 px-3"
          />
          <SubmitButton
            label="Join space"
            running={busy === 'join'}
            disabled={!code.trim() || busy !== null}
          />
        </form>
      </div>
      <ToastHost />
    </main>
  );
}

function SubmitButton(props: { label: string; running: boolean; disabled: boolean }) {
  return (
    <button
      type="submit"
      disabled={props.disabled}
      className={`flex items-center justify-center gap-2 self-start ${primaryButton}`}
    >
      {props.running && <Spinner />}
      {props.label}
    </button>
  );
}
