import type { MouseEvent } from 'react';
import { useMessageTextEnvironment } from './MessageTextContext';
import { splitTextSpans } from './textSpans';

/** A run of paragraph text with its mentions and channel tags drawn as such. */
export function DetectedText(props: {
  text: string;
  mentionPattern: RegExp | null;
  channelsByName: ReadonlyMap<string, string>;
  onMentionPress?: (name: string) => void;
}) {
  const { spaceId, navigate } = useMessageTextEnvironment();
  const channels = spaceId ? props.channelsByName : new Map<string, string>();
  const spans = splitTextSpans(props.text, props.mentionPattern, channels);
  return spans.map((span, i) => {
    if (span.type === 'text') return span.text;
    if (span.type === 'mention') {
      const name = span.text.slice(1);
      const press = props.onMentionPress;
      return (
        <span
          key={i}
          role={press ? 'button' : undefined}
          tabIndex={press ? 0 : undefined}
          onClick={press ? () => press(name) : undefined}
          onKeyDown={press ? (e) => e.key === 'Enter' && press(name) : undefined}
          className="rounded bg-[var(--bb-brand-100,#dbede2)] px-0.5 font-semibold text-[var(--bb-brand-700,#00532d)]"
        >
          {span.text}
        </span>
      );
    }
    const path = `/s/${spaceId}/c/${span.channelId}`;
    const go = (event: MouseEvent) => {
      event.preventDefault();
      navigate(path);
    };
    return (
      <a
        key={i}
        href={`#${path}`}
        onClick={go}
        className="font-semibold text-[var(--bb-brand-600,#006b40)] hover:underline"
      >
        {span.text}
      </a>
    );
  });
}
