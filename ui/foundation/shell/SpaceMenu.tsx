import { lazy, Suspense, useState } from 'react';
import type { Role, Space } from '../space/types';
import { spaceMenuTrigger } from './menuStyles';
import { SpaceMenuLabel } from './SpaceMenuLabel';

// The menu library arrives just after the frame paints; until then the trigger stands alone,
// and a press on it opens the menu as soon as the menu is there.
const SpaceMenuPanel = lazy(() =>
  import('./SpaceMenuPanel').then((module) => ({ default: module.SpaceMenuPanel })),
);

/** The sidebar's space menu: invite link, people, hubs (managers only) and settings. */
export function SpaceMenu(props: {
  spaceId: string;
  space: Space | null;
  role: Role | null;
  collapsed: boolean;
}) {
  const [openOnLoad, setOpenOnLoad] = useState(false);
  const trigger = (
    <button
      type="button"
      aria-label="Space menu"
      className={spaceMenuTrigger}
      onClick={() => setOpenOnLoad(true)}
    >
      <SpaceMenuLabel space={props.space} collapsed={props.collapsed} />
    </button>
  );
  return (
    <Suspense fallback={trigger}>
      <SpaceMenuPanel {...props} defaultOpen={openOnLoad} />
    </Suspense>
  );
}
