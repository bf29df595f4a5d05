/** An inline node of a parsed message body. */
export type Inline =
  | { type: 'text'; text: string }
  | { type: 'code'; text: string }
  | { type: 'link'; href: string; children: Inline[] }
  | { type: 'strong'; children: Inline[] }
  | { type: 'em'; children: Inline[] }
  | { type: 'strike'; children: Inline[] };

/** One item of a list block. */
export interface ListItem {
  depth: number;
  marker: string;
  inlines: Inline[];
}

/** A block of a parsed message body. */
export type Block =
  | { type: 'paragraph'; inlines: Inline[] }
  | { type: 'heading'; level: 1 | 2 | 3; inlines: Inline[] }
  | { type: 'code'; text: string; language?: string }
  | { type: 'quote'; blocks: Block[] }
  | { type: 'list'; items: ListItem[] }
  | { type: 'rule' }
  | { type: 'gif'; url: string };

/** Quotes, links and emphasis nest no deeper than this; beyond it their marks stay text. */
export const maxNestingDepth = 4;
