/**
 * Turns the live space frame into the plain, inert markup of its copy (see `boot/frameCopy.ts`),
 * tells when it changes, and stores it. Loaded after the frame's paint, not before it.
 */

import { frameCopyKey, frameCopyLimit, frameCopyVersion, type FrameCopy } from '../boot/frameCopy';

// What the copy keeps of the frame: plain markup only. Elements of any other kind (scripts,
// frames, templates, media...) are left out with everything inside them; attributes outside these
// lists (handlers, links, ids, values, tab stops) are dropped.
const htmlTags = new Set(
  (
    'div span p a button nav header footer aside section main ul ol li h1 h2 h3 h4 h5 h6 img ' +
    'input label form strong em b i small kbd hr br abbr time'
  ).split(' '),
);
const svgTags = new Set('svg path circle rect line polyline polygon g ellipse'.split(' '));
const voidTags = new Set(['img', 'input', 'br', 'hr']);
const commonAttributes = new Set(['class', 'style', 'role', 'dir', 'lang', 'hidden']);
const tagAttributes: Record<string, Set<string>> = {
  img: new Set(['src', 'alt', 'width', 'height']),
  input: new Set(['type', 'placeholder', 'disabled', 'readonly']),
  button: new Set(['type', 'disabled']),
};
const svgAttributes = new Set(
  (
    'viewBox xmlns width height fill stroke stroke-width stroke-linecap stroke-linejoin ' +
    'stroke-dasharray stroke-dashoffset fill-rule clip-rule opacity fill-opacity stroke-opacity ' +
    'd cx cy r rx ry x y x1 x2 y1 y2 points transform preserveAspectRatio'
  ).split(' '),
);

/** Whether an image address is one the page loads as it stands (its own files, the web, data). */
function plainImageSource(value: string): boolean {
  return /^(https?:\/\/|\/(?!\/)|data:image\/(png|jpeg|gif|webp);)/i.test(value);
}

function keepsAttribute(tag: string, svg: boolean, name: string, value: string): boolean {
  if (name.startsWith('on')) return false;
  if (name === 'style') return !/url\(|expression\(|@import/i.test(value);
  if (name === 'src') return tag === 'img' && plainImageSource(value);
  if (name.startsWith('aria-') || name.startsWith('data-')) return /^[a-z0-9-]+$/.test(name);
  if (svg) return svgAttributes.has(name) || commonAttributes.has(name);
  return commonAttributes.has(name) || (tagAttributes[tag]?.has(name) ?? false);
}

function escapeText(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function escapeAttribute(value: string): string {
  return escapeText(value).replace(/"/g, '&quot;');
}

/**
 * The markup of the frame under `root`, as plain inert markup: the allowed elements with their
 * allowed attributes and text. Elements `empty` names (the main pane) are kept without their
 * content, and so are live regions: what they say (offline, reconnecting) holds for this moment
 * only.
 */
export function serialiseFrame(root: Element, empty: (element: Element) => boolean): string {
  const out: string[] = [];
  const visit = (node: Node, svg: boolean) => {
    if (node.nodeType === 3) {
      out.push(escapeText(node.nodeValue ?? ''));
      return;
    }
    if (node.nodeType !== 1) return;
    const element = node as Element;
    const tag = element.localName;
    const inSvg = svg || tag === 'svg';
    if (!(inSvg ? svgTags.has(tag) : htmlTags.has(tag))) return;
    out.push('<', tag);
    for (const { name, value } of Array.from(element.attributes)) {
      if (keepsAttribute(tag, inSvg, name, value))
        out.push(' ', name, '="', escapeAttribute(value), '"');
    }
    out.push('>');
    if (!inSvg && voidTags.has(tag)) return;
    const transient =
      element.hasAttribute('aria-live') || element.getAttribute('role') === 'status';
    if (!empty(element) && !transient)
      for (const child of Array.from(element.childNodes)) visit(child, inSvg);
    out.push('</', tag, '>');
  };
  visit(root, false);
  return out.join('');
}

/**
 * Calls `changed` after any change to the frame under `root` outside `pane` (which changes all
 * the time and is left out of the copy); returns the function that stops watching.
 */
export function watchFrame(root: Element, pane: Element, changed: () => void): () => void {
  const all = { attributes: true, childList: true, characterData: true, subtree: true };
  // Only the path down to the pane is watched without its subtree; everything beside it whole.
  const watch = (element: Element) => {
    if (element === pane) return;
    if (!element.contains(pane)) {
      observer.observe(element, all);
      return;
    }
    observer.observe(element, { attributes: true, childList: true });
    for (const child of Array.from(element.children)) watch(child);
  };
  const observer = new MutationObserver(() => {
    // An element added beside the path is watched from now on.
    observer.disconnect();
    watch(root);
    changed();
  });
  watch(root);
  return () => observer.disconnect();
}

/** The stored text of a copy of `html`, drawn under the style sheet `sheet`; null when too large. */
export function storedFrameCopy(sheet: string, html: string): string | null {
  const text = JSON.stringify({ v: frameCopyVersion, sheet, html } satisfies FrameCopy);
  return text.length > frameCopyLimit ? null : text;
}

/** Keeps `userId`'s copy of `html` in `storage`; a copy over the limit erases the older one. */
export function keepFrameCopy(
  storage: Pick<Storage, 'getItem' | 'setItem' | 'removeItem'> | null,
  userId: string,
  sheet: string,
  html: string,
): void {
  try {
    const text = storedFrameCopy(sheet, html);
    const key = frameCopyKey(userId);
    if (text === null) storage?.removeItem(key);
    else if (storage?.getItem(key) !== text) storage?.setItem(key, text);
  } catch {
    // Full or refused storage: the next start paints the frame with its scripts instead.
  }
}
