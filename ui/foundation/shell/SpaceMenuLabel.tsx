import { ChevronDown } from 'lucide-react';
import type { Space } from '../space/types';
import { spaceColourCss } from './spaceColourCss';

/** The face of the space menu's trigger: the space's icon or colour dot, its name and a chevron. */
export function SpaceMenuLabel({ space, collapsed }: { space: Space | null; collapsed: boolean }) {
  return (
    <>
      {space?.icon_url ? (
        <img src={space.icon_url} alt="" className="size-5 rounded-md object-cover" />
      ) : (
        <span
          className="size-2.5 shrink-0 rounded-full"
          style={{ background: spaceColourCss(space?.color) }}
        />
      )}
      {!collapsed && (
        <>
          <span className="min-w-0 flex-1 truncate">{space?.name ?? 'Banterly'}</span>
          <ChevronDown size={16} className="opacity-60" />
        </>
      )}
    </>
  );
}
