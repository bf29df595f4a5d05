/** Classes of the drop-down menus' panels and items. */
export const menuPanel =
  'z-50 min-w-48 rounded-xl border border-neutral-200 bg-white p-1 text-sm text-neutral-800 shadow-lg';

/** Classes of one drop-down menu item. */
export const menuItem =
  'flex cursor-pointer items-center gap-2 rounded-lg px-3 py-2 outline-none data-[highlighted]:bg-neutral-100';
