import { isConversation } from '../../foundation/space/rules/channelKind';
import { channelLabel } from '../../foundation/space/rules/channelLabel';
import { displayName } from '../../foundation/space/rules/displayName';
import type { Channel, SpaceMember } from '../../foundation/space/types';
import { textMatches } from '../../foundation/shared/textMatches';

// The options of the conversation and sender pickers of the search screen.

/** One option of a picker: an id, its label and an optional hint. */
export interface PickerOption {
  id: string;
  label: string;
  hint?: string;
}

function newestFirst(a: Channel, b: Channel): number {
  const [x, y] = [a.last_message_at ?? '', b.last_message_at ?? ''];
  return x === y ? 0 : x < y ? 1 : -1;
}

/** Every channel, then every direct conversation, each group newest first. */
export function conversationOptions(channels: readonly Channel[]): PickerOption[] {
  const option = (c: Channel) => ({
    id: c.id,
    label: isConversation(c) ? channelLabel(c) : `#${channelLabel(c)}`,
  });
  const rooms = channels.filter((c) => !isConversation(c)).sort(newestFirst);
  const talks = channels.filter(isConversation).sort(newestFirst);
  return [...rooms, ...talks].map(option);
}

/** Every member in the space's order, named by display name with the e-mail address as hint. */
export function senderOptions(members: readonly SpaceMember[]): PickerOption[] {
  return members.map((m) => ({
    id: m.user.id,
    label: displayName(m.user),
    ...(m.user.email && { hint: m.user.email }),
  }));
}

/** The options whose label and hint contain every word of the picker's search text. */
export function filterOptions(options: readonly PickerOption[], text: string): PickerOption[] {
  return options.filter((o) => textMatches(text, `${o.label} ${o.hint ?? ''}`));
}
