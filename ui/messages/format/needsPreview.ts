import { parseBlocks, type BlockOptions } from './parseBlocks';
import type { Inline } from './types';

/** Tells whether a text shows more than plain text and bare links, so the composer previews it. */
export function needsPreview(text: string, options?: BlockOptions): boolean {
  return parseBlocks(text, options).some(
    (block) => block.type !== 'paragraph' || !block.inlines.every(isPlainInline),
  );
}

/** Plain text, or a link that shows nothing but its own address. */
function isPlainInline(node: Inline): boolean {
  if (node.type === 'text') return true;
  if (node.type !== 'link') return false;
  const [only, ...rest] = node.children;
  return rest.length === 0 && only?.type === 'text' && only.text === node.href;
}
