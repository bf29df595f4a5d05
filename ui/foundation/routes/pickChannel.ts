import { channelOrder } from '../space/rules/channelOrder';
import type { Channel } from '../space/types';

/** The channel a space opens on: the remembered one, else "general", else the first by order. */
export function pickChannel(
  channels: readonly Channel[],
  remembered: string | null,
): string | null {
  if (remembered !== null && channels.some((channel) => channel.id === remembered))
    return remembered;
  const open = channels
    .filter((channel) => channel.is_member && channel.kind !== 'dm' && !channel.hidden)
    .sort(channelOrder);
  return (open.find((channel) => channel.name === 'general') ?? open[0])?.id ?? null;
}
