/**
 * What the app knows about its link to the backend: "online" (all is well, nothing shown),
 * "reconnecting" (the realtime feed lost its link and is trying again), "offline" (a request got
 * no answer) and "back" (the link returned; shown briefly, then "online").
 */
export type ConnectionStatus = 'online' | 'reconnecting' | 'offline' | 'back';

/**
 * What moves the status: the feed lost a topic's link ("feed-lost"), a request got no answer
 * ("unreachable"), a request was answered or a topic (re)joined ("reached"), or the "back" notice
 * has been seen long enough ("settled").
 */
export type ConnectionSignal = 'feed-lost' | 'unreachable' | 'reached' | 'settled';

/** The status after one signal; only evidence moves it, never the passing of time alone. */
export function nextConnectionStatus(
  status: ConnectionStatus,
  signal: ConnectionSignal,
): ConnectionStatus {
  switch (signal) {
    case 'unreachable':
      return 'offline';
    case 'feed-lost':
      // A failed request already said more than a dropped socket does.
      return status === 'offline' ? 'offline' : 'reconnecting';
    case 'reached':
      return status === 'offline' || status === 'reconnecting' ? 'back' : status;
    case 'settled':
      return status === 'back' ? 'online' : status;
  }
}

/** The short text shown for a status; nothing while all is well. */
export function connectionText(status: ConnectionStatus): string | null {
  switch (status) {
    case 'online':
      return null;
    case 'reconnecting':
      return 'Reconnecting…';
    case 'offline':
      return "You're offline";
    case 'back':
      return 'Back online';
  }
}
