import { DetectedText } from './DetectedText';
import { MessageLink } from './MessageLink';
import type { Inline } from './types';

/** How text nodes are searched for mentions and tags; absent outside paragraphs and links. */
export interface Detection {
  mentionPattern: RegExp | null;
  channelsByName: ReadonlyMap<string, string>;
  onMentionPress?: (name: string) => void;
}

/** Renders inline nodes; inside a link, nested links show only their text. */
export function InlineNodes(props: { nodes: Inline[]; detection?: Detection; inLink?: boolean }) {
  const { detection, inLink } = props;
  return props.nodes.map((node, i) => {
    switch (node.type) {
      case 'text':
        return detection ? <DetectedText key={i} text={node.text} {...detection} /> : node.text;
      case 'code':
        return (
          <code
            key={i}
            className="rounded bg-[var(--bb-neutral-100,#f2f2f1)] px-1 py-px text-[0.9em]"
            style={{ fontFamily: 'ui-monospace, monospace' }}
          >
            {node.text}
          </code>
        );
      case 'link':
        return inLink ? (
          <InlineNodes key={i} nodes={node.children} inLink />
        ) : (
          <MessageLink key={i} href={node.href}>
            <InlineNodes nodes={node.children} inLink />
          </MessageLink>
        );
      case 'strong':
        return (
          <strong key={i} className="font-bold">
            <InlineNodes nodes={node.children} detection={detection} inLink={inLink} />
          </strong>
        );
      case 'em':
        return (
          <em key={i} className="italic">
            <InlineNodes nodes={node.children} detection={detection} inLink={inLink} />
          </em>
        );
      case 'strike':
        return (
          <s key={i} className="line-through">
            <InlineNodes nodes={node.children} detection={detection} inLink={inLink} />
          </s>
        );
    }
  });
}
