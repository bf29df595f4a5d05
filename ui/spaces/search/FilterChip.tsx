import { ChevronDown } from 'lucide-react';

/** A filter chip of the search screen: its label, marked when its filter is set; pressing it opens its picker. */
export function FilterChip(props: { label: string; active: boolean; onPress: () => void }) {
  return (
    <button
      type="button"
      aria-haspopup="dialog"
      onClick={props.onPress}
      data-active={props.active || undefined}
      className="flex max-w-full items-center gap-1 rounded-full border border-neutral-300 px-3 py-1.5 text-sm font-medium hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-400 data-[active]:border-brand-600 data-[active]:bg-brand-50 data-[active]:text-brand-800"
    >
      <span className="truncate">{props.label}</span>
      <ChevronDown size={14} aria-hidden className="shrink-0" />
    </button>
  );
}
