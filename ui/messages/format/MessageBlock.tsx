import { CodeBlock } from './CodeBlock';
import { GifImage } from './GifImage';
import { InlineNodes, type Detection } from './InlineNodes';
import type { Block } from './types';

const headingSizes = { 1: 'text-xl', 2: 'text-lg', 3: 'text-base' } as const;

/** Renders one block of a message body; quotes render their own blocks muted. */
export function MessageBlock(props: { block: Block; detection: Detection; muted?: boolean }) {
  const { block, detection, muted } = props;
  switch (block.type) {
    case 'paragraph':
      return (
        <p className="my-0.5 break-words whitespace-pre-wrap select-text">
          <InlineNodes nodes={block.inlines} detection={detection} />
        </p>
      );
    case 'heading':
      return (
        <div
          role="heading"
          aria-level={block.level}
          className={`my-1 font-bold ${headingSizes[block.level]}`}
        >
          <InlineNodes nodes={block.inlines} />
        </div>
      );
    case 'code':
      return <CodeBlock text={block.text} language={block.language} />;
    case 'quote':
      return (
        <blockquote className="my-1 border-l-2 border-[var(--bb-neutral-300,#c1c1bd)] pl-2 text-[var(--bb-neutral-500,#7b7b72)]">
          {block.blocks.map((inner, i) => (
            <MessageBlock key={i} block={inner} detection={detection} muted />
          ))}
        </blockquote>
      );
    case 'list':
      return (
        <div role="list" className="my-0.5">
          {block.items.map((item, i) => (
            <div
              role="listitem"
              key={i}
              className="flex gap-1.5"
              style={{ paddingLeft: item.depth * 16 }}
            >
              <span aria-hidden="true">{item.marker}</span>
              <span className="min-w-0 break-words whitespace-pre-wrap">
                <InlineNodes nodes={item.inlines} />
              </span>
            </div>
          ))}
        </div>
      );
    case 'rule':
      return <hr className="my-2 h-px border-0 bg-[var(--bb-neutral-200,#e1e1df)]" />;
    case 'gif':
      return <GifImage url={block.url} muted={muted} />;
  }
}
