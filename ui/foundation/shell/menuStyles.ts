/** Classes of the drop-down menus' panels and items. */
export const menuPanel =
  'z-50 min-w-48 rounded-xl border border-[var(--bb-neutral-200,#e1e1df)] bg-white p-1 text-sm text-[var(--bb-neutral-800,#1b1b15)] shadow-lg';

/** Classes of one drop-down menu item. */
export const menuItem =
  'flex cursor-pointer items-center gap-2 rounded-lg px-3 py-2 outline-none data-[highlighted]:bg-[var(--bb-neutral-100,#f2f2f1)]';
