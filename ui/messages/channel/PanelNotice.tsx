/** A failure inside a panel, with an optional "Retry". */
export function PanelNotice(props: { text: string; onRetry?: () => void }) {
  return (
    <div
      role="alert"
      className="m-3 flex items-center gap-3 rounded-lg bg-red-50 px-3 py-2 text-sm"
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
