import { Plus } from 'lucide-react';
import { Link, useNavigate } from 'react-router';
import { buildImageUrl } from '../shared/buildImageUrl';
import { initialsOf } from '../space/rules/initialsOf';
import { spaceColourCss } from './spaceColourCss';
import type { Space } from '../space/types';

/** The column of the user's spaces, with a way to create or join another. */
export function SpaceRail({ spaces, currentId }: { spaces: Space[]; currentId: string }) {
  const navigate = useNavigate();
  return (
    <nav
      aria-label="Your spaces"
      className="frame-dark flex w-space-rail shrink-0 flex-col items-center gap-2 bg-dark-800 py-3"
    >
      {spaces.map((space) => {
        const current = space.id === currentId;
        return (
          <button
            key={space.id}
            type="button"
            title={space.name}
            aria-label={space.name}
            aria-current={current ? 'page' : undefined}
            onClick={() => navigate(`/s/${space.id}`)}
            style={{ background: spaceColourCss(space.color) }}
            className={`flex size-10 items-center justify-center overflow-hidden rounded-xl text-sm font-bold text-neutral-50 ${
              current
                ? 'ring-2 ring-white ring-offset-2 ring-offset-dark-800'
                : 'opacity-60 hover:opacity-100'
            }`}
          >
            {space.icon_url ? (
              <img
                src={buildImageUrl(space.icon_url, { width: 40, height: 40, fit: 'cover' })}
                alt=""
                className="size-full object-cover"
              />
            ) : (
              initialsOf(space.name)
            )}
          </button>
        );
      })}
      <Link
        to="/?choose=1"
        title="Create or join a space"
        aria-label="Create or join a space"
        className="flex size-10 items-center justify-center rounded-xl border-2 border-dashed border-white/30 text-white/60 hover:text-white"
      >
        <Plus size={18} />
      </Link>
    </nav>
  );
}
