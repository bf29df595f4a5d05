import { Suspense, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { Outlet, useNavigate } from 'react-router';
import { removeFrameCopy } from '../boot/frameCopy';
import { markStartup } from '../boot/startupMarks';
import { AuthContext, type AuthState } from '../session/AuthContext';
import { useAuth } from '../session/useAuth';
import { LocalStore } from '../shared/LocalStore';
import { ToastHost } from '../shared/ToastHost';
import { Sidebar } from '../sidebar/Sidebar';
import { useSidebarState } from '../sidebar/useSidebarState';
import { spaceColourCss } from './spaceColourCss';
import { useSpace } from '../space/useSpace';
import { NarrowHeader } from './NarrowHeader';
import { isApplePlatform, type ShortcutAction } from './shortcuts';
import { ShortcutsOverlay } from './ShortcutsOverlay';
import { lazyScreen } from '../routes/lazyScreen';
import { SidebarFrame } from './SidebarFrame';
import { SpaceRail } from './SpaceRail';
import { TopBar } from './TopBar';
import { useFrameCopy } from './useFrameCopy';
import { useShortcuts } from './useShortcuts';
import { primaryButton } from '../shared/buttonStyles';

// The launcher badge and desktop notifications load beside the frame, not before its paint.
const DesktopIntegration = lazyScreen(() =>
  import('../desktop/DesktopIntegration').then((module) => module.DesktopIntegration),
);

const apple = isApplePlatform(typeof navigator === 'undefined' ? '' : navigator.platform);

/** The frame around every screen of a space: top bar, space rail, sidebar and content. */
export function SpaceShell() {
  const space = useSpace();
  const rootAuth = useAuth();
  const navigate = useNavigate();
  const search = useRef<HTMLInputElement>(null);
  const frame = useRef<HTMLDivElement>(null);
  const pane = useRef<HTMLElement>(null);
  const [collapsed, setCollapsed] = useState(() => LocalStore.get('sidebar-collapsed') === 'true');

  // Before the session is read, the frame is the last user's, painted from their cache.
  const userId = rootAuth.session?.user.id ?? rootAuth.cachedUserId ?? undefined;
  // Marked as the frame commits; what waits for its paint waits two animation frames on. The
  // copy painted before the scripts ran leaves in the same commit, so no blank frame shows.
  useLayoutEffect(() => {
    markStartup('frame');
    removeFrameCopy();
  }, []);
  // Kept for the session's person once the space is known, for their next start to paint.
  const sessionUser = rootAuth.session?.user.id ?? null;
  useFrameCopy(frame, pane, space.gone || space.space === null ? null : sessionUser);
  const me = space.members.find((member) => member.user.id === userId) ?? null;
  const auth = useMemo<AuthState>(
    () => ({
      ...rootAuth,
      currentUser: me?.user ?? null,
      isAdmin: me?.role === 'owner' || me?.role === 'admin',
    }),
    [rootAuth, me],
  );

  function setSidebar(next: boolean) {
    setCollapsed(next);
    LocalStore.set('sidebar-collapsed', String(next));
  }

  function run(action: ShortcutAction) {
    const go = (path: string) => navigate(`/s/${space.spaceId}/${path}`);
    switch (action.type) {
      case 'focus-search':
        search.current?.focus();
        break;
      case 'select-search':
        search.current?.focus();
        search.current?.select();
        break;
      case 'new-conversation':
        go('new-conversation');
        break;
      case 'new-channel':
        go('new-channel');
        break;
      case 'collapse-sidebar':
        if (!collapsed) setSidebar(true);
        break;
      case 'expand-sidebar':
        if (collapsed) setSidebar(false);
        break;
      case 'open-space': {
        const target = space.mySpaces[action.index];
        if (target) navigate(`/s/${target.id}`);
        break;
      }
    }
  }
  const overlay = useShortcuts(apple, run);
  const sidebarState = useSidebarState();

  if (space.gone) {
    return <NoAccess onLeave={() => navigate('/?choose=1', { replace: true })} />;
  }

  const sidebar = (collapse: boolean) => (
    <SidebarFrame
      spaceId={space.spaceId}
      space={space.space}
      role={space.role}
      collapsed={collapse}
      onToggle={() => setSidebar(!collapsed)}
    >
      <Sidebar state={sidebarState} collapsed={collapse} />
    </SidebarFrame>
  );

  return (
    <AuthContext.Provider value={auth}>
      <Suspense fallback={null}>
        <DesktopIntegration />
      </Suspense>
      <div
        ref={frame}
        className="flex h-full flex-col border-t-4"
        style={{ borderTopColor: spaceColourCss(space.space?.color) }}
      >
        <TopBar
          ref={search}
          spaceId={space.spaceId}
          role={space.role}
          unread={space.unreadNotifications}
          me={me?.user ?? null}
          email={rootAuth.session?.user.email ?? me?.user.email ?? ''}
        />
        <div className="flex min-h-0 flex-1 flex-col md:flex-row">
          <div className="hidden md:flex">
            <SpaceRail spaces={space.mySpaces} currentId={space.spaceId} />
            {sidebar(collapsed)}
          </div>
          <NarrowHeader title={space.space?.name ?? 'Banterly'} sidebar={sidebar(false)} />
          <main ref={pane} className="relative flex min-w-0 flex-1 flex-col overflow-auto bg-white">
            {/* The frame paints at once; each screen inside it arrives with its own script, and
                once the session is read (screens act as its person). */}
            {!rootAuth.loading && (
              <Suspense fallback={null}>
                <Outlet />
              </Suspense>
            )}
            {overlay && <ShortcutsOverlay apple={apple} />}
            <ToastHost />
          </main>
        </div>
      </div>
    </AuthContext.Provider>
  );
}

/** What a space the user can no longer reach shows instead of everything else. */
function NoAccess({ onLeave }: { onLeave: () => void }) {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-2 p-8 text-center">
      <h1 className="text-xl font-bold">You no longer have access</h1>
      <p className="text-sm text-neutral-600">
        You were removed from this space, or it was deleted.
      </p>
      <button type="button" onClick={onLeave} className={`mt-3 ${primaryButton}`}>
        Go to your spaces
      </button>
    </div>
  );
}
