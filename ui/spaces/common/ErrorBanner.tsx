import { ErrorBanner as SharedErrorBanner } from '../../foundation/shared/ErrorBanner';

/** A failure shown above the content it concerns, with "Retry" when the caller offers one. */
export function ErrorBanner(props: { text: string | null; onRetry?: () => void }) {
  if (!props.text) return null;
  return <SharedErrorBanner message={props.text} onRetry={props.onRetry} />;
}
