// Class names the administration screens share, so their controls look alike.

/** The main action of a form. */
export const primaryButton =
  'flex items-center justify-center gap-2 rounded-xl bg-brand-600 px-4 py-2 text-sm font-semibold text-white hover:bg-brand-700 disabled:cursor-not-allowed disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand-500';

/** A secondary action. */
export const secondaryButton =
  'flex items-center justify-center gap-2 rounded-xl border border-neutral-300 bg-white px-4 py-2 text-sm font-semibold text-neutral-900 hover:bg-neutral-50 disabled:cursor-not-allowed disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-brand-500';

/** A destructive action. */
export const dangerButton =
  'flex items-center justify-center gap-2 rounded-xl bg-danger-600 px-4 py-2 text-sm font-semibold text-white hover:bg-danger-700 disabled:cursor-not-allowed disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-danger-500';

/** A small text-like control inside a row ("Manage", "Revoke", "Add"). */
export const rowControl =
  'rounded-lg px-2 py-1 text-sm font-semibold hover:bg-neutral-100 disabled:cursor-not-allowed disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-brand-500';

/** A one-line text field. */
export const textField =
  'w-full rounded-input border border-neutral-300 bg-white px-3 py-2 text-sm placeholder:text-neutral-400 focus:border-brand-500 focus:outline-2 focus:outline-brand-200 read-only:bg-neutral-50';

/** A field's label above it. */
export const fieldLabel = 'text-sm font-semibold text-neutral-800';

/** A section heading inside a screen. */
export const sectionHeading = 'text-base font-bold';

/** A small role or visibility tag. */
export const tag = 'rounded bg-neutral-100 px-2 py-0.5 text-xs font-semibold text-neutral-700';
