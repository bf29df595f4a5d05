import { ErrorBanner } from '../../foundation/shared/ErrorBanner';

/** A failure inside a panel, with an optional "Retry". */
export function PanelNotice(props: { text: string; onRetry?: () => void }) {
  return <ErrorBanner message={props.text} onRetry={props.onRetry} className="m-3" />;
}
