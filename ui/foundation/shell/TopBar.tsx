import { Camera } from 'lucide-react';
import { forwardRef, Suspense, useEffect, useRef } from 'react';
import { Link } from 'react-router';
import { chatApi } from '../session/backend';
import { showToast } from '../shared/showToast';
import { useSpace } from '../space/useSpace';
import { Avatar } from '../shared/Avatar';
import { ProductMark } from '../shared/ProductMark';
import { lazyScreen } from '../routes/lazyScreen';
import { colourForName } from '../space/rules/colourForName';
import { displayName } from '../space/rules/displayName';
import { spaceColourCss } from './spaceColourCss';
import type { Profile, Role } from '../space/types';
import { CreateMenu } from './CreateMenu';
import { NotificationsBell } from './NotificationsBell';
import { SearchBox } from './SearchBox';

// Empty until a request fails, which no start's first paint waits for: it loads beside the frame.
const ConnectionNotice = lazyScreen(() =>
  import('../connection/ConnectionNotice').then((module) => module.ConnectionNotice),
);

/** The dark bar over the frame: mark, search, "Create", notifications and the account picture. */
export const TopBar = forwardRef<
  HTMLInputElement,
  {
    spaceId: string;
    role: Role | null;
    unread: number;
    me: Profile | null;
    email: string;
  }
>(function TopBar({ spaceId, role, unread, me, email }, searchRef) {
  const name = me ? displayName(me) : email;
  const account = useRef<HTMLAnchorElement>(null);
  const { refresh } = useSpace();
  const latestRefresh = useRef(refresh);
  useEffect(() => {
    latestRefresh.current = refresh;
  });
  useEffect(() => {
    const element = account.current;
    if (!element) return undefined;
    // The drop and the picture's preparation load beside the frame, not before its first paint.
    let live = true;
    let detach = () => {};
    void import('../account/attachPictureChange').then(({ attachPictureChange }) => {
      if (!live) return;
      detach = attachPictureChange(element, () => ({
        api: chatApi,
        refresh: latestRefresh.current,
        toast: (text, kind) => showToast(text, kind),
      }));
    });
    return () => {
      live = false;
      detach();
    };
  }, []);
  return (
    <header className="frame-dark flex h-top-bar shrink-0 items-center gap-3 bg-dark-700 pr-3 text-white">
      <a
        href="/"
        className="flex shrink-0 items-center gap-2 pl-3 font-bold md:w-[calc(var(--bb-space-rail-width)+var(--bb-sidebar-width)-1rem)]"
      >
        <ProductMark size={28} />
        Banterly
      </a>
      <SearchBox ref={searchRef} />
      {/* The live region is in place from the first paint, so each change is announced. */}
      <Suspense
        fallback={<div role="status" aria-live="polite" className="flex shrink-0 items-center" />}
      >
        <ConnectionNotice />
      </Suspense>
      <CreateMenu spaceId={spaceId} role={role} />
      <NotificationsBell spaceId={spaceId} unread={unread} />
      <Link
        ref={account}
        to={`/s/${spaceId}/you`}
        title="Your account. Drop a picture here to change yours."
        aria-label="Your account"
        className="group relative rounded-full data-[avatar-drop]:ring-2 data-[avatar-drop]:ring-brand-400"
      >
        <Avatar
          name={name}
          url={me?.avatar_url}
          size="md"
          colour={spaceColourCss(colourForName(name))}
        />
        <span
          aria-hidden
          className="absolute inset-0 hidden items-center justify-center rounded-full bg-black/50 group-data-[avatar-drop]:flex"
        >
          <Camera size={16} />
        </span>
      </Link>
    </header>
  );
});
