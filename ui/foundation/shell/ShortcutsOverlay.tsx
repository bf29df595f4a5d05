import { modifierCap, shortcutList } from './shortcuts';

function Cap({ children }: { children: string }) {
  return (
    <kbd className="min-w-7 rounded-md border border-white/20 bg-white/10 px-1.5 py-0.5 text-center font-mono text-xs">
      {children}
    </kbd>
  );
}

/** The list of shortcuts shown while the modifier is held. */
export function ShortcutsOverlay({ apple }: { apple: boolean }) {
  return (
    <div className="pointer-events-none absolute inset-0 z-30 flex items-center justify-center">
      <div
        role="dialog"
        aria-label="Keyboard shortcuts"
        className="w-72 rounded-card bg-dark-700/95 p-5 text-white shadow-2xl"
      >
        <p className="mb-3 text-sm font-bold">Keyboard shortcuts</p>
        <ul className="flex flex-col gap-2 text-sm">
          {shortcutList.map((shortcut) => (
            <li key={shortcut.label} className="flex items-center justify-between">
              {shortcut.label}
              <span className="flex gap-1">
                <Cap>{modifierCap(apple)}</Cap>
                <Cap>{shortcut.key}</Cap>
              </span>
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}
