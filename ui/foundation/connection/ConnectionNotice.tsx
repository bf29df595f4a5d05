import { RefreshCw, Wifi, WifiOff } from 'lucide-react';
import type { ConnectionMonitor } from './ConnectionMonitor';
import { connectionText } from './connectionStatus';
import { useConnectionStatus } from './useConnection';

const icons = { reconnecting: RefreshCw, offline: WifiOff, back: Wifi } as const;

/**
 * A quiet line in the top bar saying when the app is offline, reconnecting or back; empty while
 * all is well. The live region stays in place so screen readers hear each change.
 */
export function ConnectionNotice({ monitor }: { monitor?: ConnectionMonitor }) {
  const status = useConnectionStatus(monitor);
  const text = connectionText(status);
  const Icon = status === 'online' ? null : icons[status];
  return (
    <div role="status" aria-live="polite" className="flex shrink-0 items-center">
      {text && Icon && (
        <span
          data-connection={status}
          className={`flex items-center gap-1.5 rounded-pill px-2.5 py-1 text-xs font-semibold whitespace-nowrap ${
            status === 'back' ? 'bg-brand-500/25 text-brand-100' : 'bg-white/10 text-white/85'
          }`}
        >
          <Icon
            aria-hidden
            size={14}
            className={status === 'reconnecting' ? 'motion-safe:animate-spin' : undefined}
          />
          {text}
        </span>
      )}
    </div>
  );
}
