import { Menu, X } from 'lucide-react';
import { useState, type ReactNode } from 'react';

/**
 * Below 48rem: a 56-pixel header under the top bar whose menu button drops the sidebar over the
 * content. It sits in the page's flow rather than over the top of the window, so the top bar's
 * search, "Create", bell and account picture stay within reach.
 */
export function NarrowHeader({ title, sidebar }: { title: string; sidebar: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="relative z-30 shrink-0 md:hidden">
      <div className="frame-dark flex h-mobile-header items-center gap-2 border-t border-white/10 bg-dark-700 px-3 text-white">
        <button
          type="button"
          aria-label={open ? 'Close menu' : 'Open menu'}
          aria-expanded={open}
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
            className="fixed inset-0 -z-10 bg-black/40"
            onClick={() => setOpen(false)}
          />
          <div
            className="absolute top-full left-0 h-[calc(100dvh-var(--bb-top-bar-height)-var(--bb-mobile-header-height)-4px)]"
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
