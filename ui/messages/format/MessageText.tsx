import { useMemo } from 'react';
import { MessageBlock } from './MessageBlock';
import { useMessageTextEnvironment } from './MessageTextContext';
import { blocksOf } from './blocksOf';
import { mentionPattern, taggableChannels } from './textSpans';

/** Renders a message body with mentions of the given member names and tags of the space's channels. */
export function MessageText(props: {
  body: string;
  /** Display names of the members whose "@name" is shown as a mention; none for the banner. */
  mentionNames?: readonly string[];
  /** Called with the name (without "@") when a mention is pressed. */
  onMentionPress?: (name: string) => void;
  /** Drawn muted, as while the message is still being sent. */
  muted?: boolean;
}) {
  const { channels, gifHost } = useMessageTextEnvironment();
  const blocks = blocksOf(props.body, gifHost);
  const pattern = useMemo(() => mentionPattern(props.mentionNames ?? []), [props.mentionNames]);
  const channelsByName = useMemo(() => taggableChannels(channels), [channels]);
  const detection = {
    mentionPattern: pattern,
    channelsByName,
    onMentionPress: props.onMentionPress,
  };
  return (
    <div
      className={props.muted ? 'text-[var(--bb-neutral-500,#7b7b72)]' : undefined}
      data-muted={props.muted || undefined}
    >
      {blocks.map((block, i) => (
        <MessageBlock key={i} block={block} detection={detection} muted={props.muted} />
      ))}
    </div>
  );
}
