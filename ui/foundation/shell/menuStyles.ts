/** Classes of the drop-down menus' panels and items. */
export const menuPanel =
  'z-50 min-w-48 rounded-xl border border-neutral-200 bg-white p-1 text-sm text-neutral-800 shadow-lg';

/** Classes of one drop-down menu item. */
export const menuItem =
  'flex cursor-pointer items-center gap-2 rounded-lg px-3 py-2 outline-none data-[highlighted]:bg-neutral-100';

/** Classes of the "Create" menu's trigger in the top bar. */
export const createTrigger =
  'flex size-9 items-center justify-center rounded-lg text-white hover:bg-white/10';

/** Classes of the space menu's trigger in the sidebar. */
export const spaceMenuTrigger =
  'flex w-full items-center gap-2 rounded-lg px-2 py-2 text-left text-sm font-semibold text-white hover:bg-white/10';
