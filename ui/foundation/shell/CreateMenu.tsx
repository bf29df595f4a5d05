import { Plus } from 'lucide-react';
import { lazy, Suspense, useState } from 'react';
import type { Role } from '../space/types';
import { createTrigger } from './menuStyles';

// The menu library arrives just after the frame paints; until then the trigger stands alone,
// and a press on it opens the menu as soon as the menu is there.
const CreateMenuPanel = lazy(() =>
  import('./CreateMenuPanel').then((module) => ({ default: module.CreateMenuPanel })),
);

/** The top bar's "Create" menu: new message, new hub (not for guests), new channel. */
export function CreateMenu(props: { spaceId: string; role: Role | null }) {
  const [openOnLoad, setOpenOnLoad] = useState(false);
  const trigger = (
    <button
      type="button"
      aria-label="Create"
      title="Create"
      className={createTrigger}
      onClick={() => setOpenOnLoad(true)}
    >
      <Plus size={20} />
    </button>
  );
  return (
    <Suspense fallback={trigger}>
      <CreateMenuPanel {...props} defaultOpen={openOnLoad} />
    </Suspense>
  );
}
