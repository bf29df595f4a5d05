/** The line above the first row of a day, labelled "Today", "Yesterday" or the date. */
export function DaySeparator(props: { label: string }) {
  return (
    <div role="separator" aria-label={props.label} className="flex items-center gap-3 px-5 py-2">
      <span className="h-px flex-1 bg-neutral-200" />
      <span className="text-xs font-semibold text-neutral-600">{props.label}</span>
      <span className="h-px flex-1 bg-neutral-200" />
    </div>
  );
}
