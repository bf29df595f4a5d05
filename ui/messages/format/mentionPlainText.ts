import { parseBlocks, type BlockOptions } from './parseBlocks';
import type { Block, Inline } from './types';

/** The words of a body where mentions count: no code, quotes, rules or GIF lines. */
export function mentionPlainText(text: string, options?: BlockOptions): string {
  return parseBlocks(text, options).map(blockText).join('\n');
}

function blockText(block: Block): string {
  switch (block.type) {
    case 'paragraph':
    case 'heading':
      return inlineText(block.inlines);
    case 'list':
      return block.items.map((item) => inlineText(item.inlines)).join('\n');
    default:
      return '';
  }
}

function inlineText(nodes: Inline[]): string {
  return nodes
    .map((node) => {
      if (node.type === 'text') return node.text;
      if (node.type === 'code') return '';
      return inlineText(node.children);
    })
    .join('');
}
