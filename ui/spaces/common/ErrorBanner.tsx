/** A failure shown above the content it concerns, with "Retry" when the caller offers one. */
export function ErrorBanner(props: { text: string | null; onRetry?: () => void }) {
  if (!props.text) return null;
  return (
    <div
      role="alert"
      className="flex items-center gap-3 rounded-xl border border-danger-200 bg-danger-50 px-4 py-3 text-sm text-danger-700"
    >
      <span className="flex-1">{props.text}</span>
      {props.onRetry && (
        <button type="button" onClick={props.onRetry} className="font-semibold underline">
          Retry
        </button>
      )}
    </div>
  );
}
