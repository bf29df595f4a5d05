import { Menu, X } from 'lucide-react';
import { useState, type ReactNode } from 'react';

/** Below 48rem: a fixed header whose menu button drops the sidebar over the content. */
export function NarrowHeader({ title, sidebar }: { title: string; sidebar: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="md:hidden">
      <div className="fixed inset-x-0 top-0 z-30 flex h-mobile-header items-center gap-2 bg-dark-700 px-3 text-white">
        <button
          type="button"
          aria-label={open ? 'Close menu' : 'Open menu'}
          onClick={() => setOpen((shown) => !shown)}
          className="flex size-9 items-center justify-center rounded-lg hover:bg-white/10"
        >
          {open ? <X size={20} /> : <Menu size={20} />}
        </button>
        <span className="truncate font-semibold">{title}</span>
      </div>
      {open && (
        <>
          <div
            aria-hidden
            className="fixed inset-0 z-20 bg-black/40"
            onClick={() => setOpen(false)}
          />
          <div
            className="fixed top-mobile-header bottom-0 left-0 z-30"
            onClick={(event) => {
              if ((event.target as Element).closest('a[href], [role="menuitem"]')) setOpen(false);
            }}
          >
            {sidebar}
          </div>
        </>
      )}
    </div>
  );
}
