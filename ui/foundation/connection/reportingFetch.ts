import type { ConnectionMonitor } from './ConnectionMonitor';

/**
 * Wraps a fetch so that every request tells the monitor whether the backend answered: any HTTP
 * response counts as reached, a request that fails without one as unreachable. A request the
 * caller aborted says nothing about the link.
 */
export function reportingFetch(
  monitor: Pick<ConnectionMonitor, 'report'>,
  send: typeof fetch = (input, init) => fetch(input, init),
): typeof fetch {
  return async (input, init) => {
    try {
      const response = await send(input, init);
      monitor.report('reached');
      return response;
    } catch (error) {
      const aborted =
        init?.signal?.aborted || (error instanceof DOMException && error.name === 'AbortError');
      if (!aborted) monitor.report('unreachable');
      throw error;
    }
  };
}
