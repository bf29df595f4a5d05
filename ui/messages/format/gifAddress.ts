import { deployment } from '../../foundation/deployment';

const mediaLabel = /^(?:media\d?|i)$/;
const gifPath = /\.(?:gif|webp)$/i;

/** Where GIF media is served from: the GIF service's domain, and whether it is reached over TLS. */
export interface GifHost {
  domain: string;
  secure: boolean;
}

/** The deployment's GIF host, fixed when the UI was built. */
export const defaultGifHost: GifHost = { domain: deployment.gifDomain, secure: deployment.secure };

/** Parses an address, answering null for anything that is not one. */
function parseUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/**
 * Tells whether a text is the address of a GIF: on a secure deployment an https address on the
 * GIF service's media hosts, on an insecure local one an http address on exactly its host:port.
 */
export function isGifAddress(text: string, host: GifHost = defaultGifHost): boolean {
  const scheme = host.secure ? 'https:' : 'http:';
  if (!text.startsWith(`${scheme}//`)) return false;
  const url = parseUrl(text);
  if (!url || url.protocol !== scheme || !gifPath.test(url.pathname)) return false;
  const domain = host.domain.toLowerCase();
  if (!host.secure) return url.host === domain;
  if (!url.host.endsWith(`.${domain}`)) return false;
  return mediaLabel.test(url.host.slice(0, url.host.length - domain.length - 1));
}
