import { deployment } from '../deployment';

/** What a caller asks of the resized picture. */
export interface ImageRequest {
  width?: number;
  height?: number;
  fit?: string;
}

/** The page facts the rewrite depends on. */
export interface ImageEnvironment {
  /** The page's own origin, e.g. "https://app.example". */
  origin: string;
  /** The device pixel ratio of the screen. */
  devicePixelRatio: number;
  /** False switches the rewrite off. */
  enabled: boolean;
  /** Hosts (and their subdomains) treated like the page's own origin. */
  productionHosts: readonly string[];
}

/** Picture sizes in pixels, square, cropped to fill. */
export const pictureSizes = { xs: 20, sm: 28, md: 32, lg: 36 } as const;

const resizable = new Set(['jpg', 'jpeg', 'png', 'gif', 'webp']);
const prefix = '/cdn-cgi/image/';

/** The environment of the running page. */
export function pageImageEnvironment(): ImageEnvironment {
  return {
    origin: window.location.origin,
    devicePixelRatio: window.devicePixelRatio || 1,
    enabled: deployment.imageTransform,
    productionHosts: [],
  };
}

function isOwnHost(url: URL, env: ImageEnvironment): boolean {
  if (url.origin === env.origin) return true;
  return env.productionHosts.some(
    (host) => url.hostname === host || url.hostname.endsWith(`.${host}`),
  );
}

function optionsFor(request: ImageRequest, devicePixelRatio: number): string[] {
  const options: string[] = [];
  const sized = (value: number | undefined) =>
    value !== undefined && Number.isFinite(value) && value > 0;
  if (sized(request.width)) options.push(`width=${Math.round(request.width!)}`);
  if (sized(request.height)) options.push(`height=${Math.round(request.height!)}`);
  if (request.fit) options.push(`fit=${request.fit}`);
  const dpr = Math.min(3, Math.max(1, Math.ceil(devicePixelRatio)));
  if ((sized(request.width) || sized(request.height)) && dpr > 1) options.push(`dpr=${dpr}`);
  options.push('format=auto');
  return options;
}

/** Rewrites a picture on the page's own origin to the backend's resizing path; others pass unchanged. */
export function buildImageUrl(
  source: string,
  request: ImageRequest = {},
  env: ImageEnvironment = pageImageEnvironment(),
): string {
  if (!env.enabled || source === '') return source;
  const rootRelative = source.startsWith('/') && !source.startsWith('//');
  const absolute = /^[a-z][a-z0-9+.-]*:/i.test(source) || source.startsWith('//');
  if (!rootRelative && !absolute) return source;
  let url: URL;
  try {
    url = new URL(source, env.origin);
  } catch {
    return source;
  }
  if (absolute && (!/^https?:$/.test(url.protocol) || !isOwnHost(url, env))) return source;
  if (url.pathname.startsWith(prefix)) return source;
  const extension = url.pathname.slice(url.pathname.lastIndexOf('.') + 1).toLowerCase();
  if (!url.pathname.includes('.') || !resizable.has(extension)) return source;
  const path =
    prefix + optionsFor(request, env.devicePixelRatio).join(',') + url.pathname + url.search;
  return absolute ? url.origin + path : path;
}
