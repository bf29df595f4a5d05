import type { Channel } from '../types';

/** Whether the channel is a direct conversation. */
export function isConversation(channel: Pick<Channel, 'kind'>): boolean {
  return channel.kind === 'dm';
}

/** Whether the channel is a private channel (conversations are not). */
export function isPrivateChannel(channel: Pick<Channel, 'kind'>): boolean {
  return channel.kind === 'private';
}
