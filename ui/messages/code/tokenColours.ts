import type { TokenKind } from './highlightCode';

/** How a token of one kind is drawn. */
export interface TokenStyle {
  color: string;
  fontWeight?: number;
  fontStyle?: 'italic';
}

// The colours are the space colours and the mid grey of the design tokens; the fallbacks keep
// code readable before the style sheet defines the custom properties.
/** The colour, weight and slant of each token kind. */
export const tokenColours: Readonly<Record<TokenKind, TokenStyle>> = {
  keyword: { color: 'var(--bb-space-plum, #6b3fa0)', fontWeight: 600 },
  string: { color: 'var(--bb-space-forest, #006b40)' },
  comment: { color: 'var(--bb-neutral-500, #7b7b72)', fontStyle: 'italic' },
  number: { color: 'var(--bb-space-rust, #b4441c)' },
  function: { color: 'var(--bb-space-ocean, #0b5fa5)' },
  tag: { color: 'var(--bb-space-ocean, #0b5fa5)' },
  plain: { color: 'inherit' },
};
