import type { Channel } from '../types';
import { isConversation } from './channelKind';
import { firstFilled } from './filled';

type Labelled = Pick<Channel, 'kind' | 'name' | 'dm_user_name' | 'dm_user_email'>;

/** The bare label of a channel: its name, or for a conversation the other person's name or e-mail, else "Someone". */
export function channelLabel(channel: Labelled): string {
  if (isConversation(channel)) {
    return firstFilled(channel.dm_user_name, channel.dm_user_email) ?? 'Someone';
  }
  return channel.name ?? '';
}

/** How a channel is named in running text: "#" and the label, while a conversation keeps the bare label. */
export function channelInText(channel: Labelled): string {
  const label = channelLabel(channel);
  return isConversation(channel) ? label : `#${label}`;
}
