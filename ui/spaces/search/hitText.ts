import { format } from 'date-fns';
import type { SearchHit } from '../../foundation/chat/records';
import { formatClock } from '../../foundation/shared/formatClock';
import { isConversation } from '../../foundation/space/rules/channelKind';
import { channelLabel } from '../../foundation/space/rules/channelLabel';
import { displayName } from '../../foundation/space/rules/displayName';
import type { Channel, SpaceMember } from '../../foundation/space/types';

// How one search hit reads: its highlighted stretches, where it was said, and by whom and when.

/** One stretch of a hit's text; `match` stretches are the searched words. */
export interface TextRun {
  text: string;
  match: boolean;
}

/** Cuts a highlighted text at its U+E000 … U+E001 markers into plain and matching stretches. */
export function highlightRuns(highlighted: string): TextRun[] {
  const runs: TextRun[] = [];
  for (const piece of highlighted.split('\uE000')) {
    const end = piece.indexOf('\uE001');
    if (end < 0) {
      if (piece !== '') runs.push({ text: piece, match: false });
      continue;
    }
    runs.push({ text: piece.slice(0, end), match: true });
    const rest = piece.slice(end + 1);
    if (rest !== '') runs.push({ text: rest, match: false });
  }
  return runs;
}

/** Where a hit was said: the conversation as the space knows it, else as the service named it. */
export function hitConversationLabel(hit: SearchHit, channels: readonly Channel[]): string {
  const channel = channels.find((c) => c.id === hit.conversation_id);
  let label: string;
  if (channel) {
    label = isConversation(channel)
      ? `Direct message with ${channelLabel(channel)}`
      : `#${channelLabel(channel)}`;
  } else if (hit.conversation_name) {
    label = `#${hit.conversation_name}`;
  } else {
    label = 'A conversation';
  }
  return hit.parent_id ? `${label}, in a thread` : label;
}

/** Who said a hit and when: « Ann Lee, Mar 5, 2026 at 3:05 pm ». */
export function hitSenderLine(hit: SearchHit, members: readonly SpaceMember[]): string {
  const member = members.find((m) => m.user.id === hit.user_id);
  const name = member ? displayName(member.user) : hit.sender_name || 'Someone';
  const when = new Date(hit.created_at);
  return `${name}, ${format(when, 'MMM d, yyyy')} at ${formatClock(when)}`;
}

/** The thread screen a hit opens: its thread's root, or the message itself when it is a root. */
export function hitThreadPath(spaceId: string, hit: SearchHit): string {
  return `/s/${spaceId}/thread/${hit.parent_id ?? hit.id}`;
}
