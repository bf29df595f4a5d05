import { deployment } from '../../foundation/deployment';

const mediaLabel = /^(?:media\d?|i)$/;
const gifPath = /\.(?:gif|webp)$/i;

/** The domain the GIF service serves its media from, fixed by the deployment. */
export const defaultGifDomain: string = deployment.gifDomain;

/** Tells whether a text is the https address of a GIF on the GIF service's media hosts. */
export function isGifAddress(text: string, gifDomain: string = defaultGifDomain): boolean {
  if (!text.startsWith('https://')) return false;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  const domain = gifDomain.toLowerCase();
  if (url.protocol !== 'https:' || !url.host.endsWith(`.${domain}`)) return false;
  const label = url.host.slice(0, url.host.length - domain.length - 1);
  return mediaLabel.test(label) && gifPath.test(url.pathname);
}
