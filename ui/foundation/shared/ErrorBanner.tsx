import { CircleAlert } from 'lucide-react';

/**
 * The one look of an error above the content it concerns: the text and, when given, "Retry".
 * Every screen shows its failures through it, so an error reads the same wherever it appears.
 */
export function ErrorBanner(props: {
  message: string;
  onRetry?: () => void;
  /** Offers "Dismiss" for a notice that nothing can retry. */
  onDismiss?: () => void;
  className?: string;
}) {
  return (
    <div
      role="alert"
      className={`flex items-center gap-3 rounded-xl border border-danger-200 bg-danger-50 px-4 py-2.5 text-sm text-danger-700 ${
        props.className ?? ''
      }`}
    >
      <CircleAlert aria-hidden size={16} className="shrink-0" />
      <span className="flex-1">{props.message}</span>
      {props.onRetry && (
        <button
          type="button"
          onClick={props.onRetry}
          className="shrink-0 rounded-md px-1 font-semibold underline"
        >
          Retry
        </button>
      )}
      {props.onDismiss && (
        <button
          type="button"
          onClick={props.onDismiss}
          className="shrink-0 rounded-md px-1 font-semibold underline"
        >
          Dismiss
        </button>
      )}
    </div>
  );
}
