/**
 * The look of a primary button: the one filled brand button of every screen. Call sites add only
 * their layout (width, margins, alignment).
 */
export const primaryButton =
  'rounded-xl bg-brand-600 px-4 py-2 text-sm font-semibold text-white hover:bg-brand-700 disabled:opacity-50 disabled:hover:bg-brand-600';
