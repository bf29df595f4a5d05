/** The quiet line above the first message that arrived since the person last read the channel. */
export function NewDivider() {
  return (
    <div role="separator" aria-label="New messages" className="flex items-center gap-3 px-5 py-1">
      <span className="h-px flex-1 bg-danger-300" />
      <span className="text-xs font-semibold text-danger-600">New</span>
    </div>
  );
}
