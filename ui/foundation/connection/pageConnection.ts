import { ConnectionMonitor } from './ConnectionMonitor';
import { reportingFetch } from './reportingFetch';

/** The page's one connection monitor. */
export const pageConnection = new ConnectionMonitor();

/** The fetch every backend request of the page goes through, so each one reports the link. */
export const connectionFetch = reportingFetch(pageConnection);

if (typeof window !== 'undefined') {
  // The web view knows when the machine has no network at all; that is evidence too.
  window.addEventListener('offline', () => pageConnection.report('unreachable'));
}
