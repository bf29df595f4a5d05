import type { GifHost } from './gifAddress';
import { createContext, useContext, type ReactNode } from 'react';
import type { TaggableChannel } from './textSpans';

/** What rendered message text needs from its surroundings: channels for tags, navigation, links. */
export interface MessageTextEnvironment {
  /** The open space, whose channels tags link to; tags stay text without one. */
  spaceId: string | null;
  /** The space's channels, hidden ones included. */
  channels: readonly TaggableChannel[];
  /** Goes to a route of the app, such as "/s/{spaceId}/c/{channelId}". */
  navigate: (path: string) => void;
  /** Opens an address in the system browser; a rejection falls back to a new window. */
  openUrl: (href: string) => void | Promise<void>;
  /** The GIF service's media domain; the deployment's when absent. */
  gifHost?: GifHost;
}

/** Opens an address in a new browser window that gets neither opener nor referrer. */
export function openInNewWindow(href: string): void {
  window.open(href, '_blank', 'noopener,noreferrer');
}

const defaultEnvironment: MessageTextEnvironment = {
  spaceId: null,
  channels: [],
  navigate: (path) => {
    window.location.hash = path;
  },
  openUrl: openInNewWindow,
};

const MessageTextContext = createContext<MessageTextEnvironment>(defaultEnvironment);

/** Gives the message text below it the space's channels, navigation and the URL opener. */
export function MessageTextProvider(props: { value: MessageTextEnvironment; children: ReactNode }) {
  return (
    <MessageTextContext.Provider value={props.value}>{props.children}</MessageTextContext.Provider>
  );
}

/** Reads the surroundings of rendered message text; outside a provider tags stay text. */
export function useMessageTextEnvironment(): MessageTextEnvironment {
  return useContext(MessageTextContext);
}
