import type { GifHost } from '../format/gifAddress';
import { mentionPlainText } from '../format/mentionPlainText';
import { mentionsName } from '../format/textSpans';
import { displayName } from '../../foundation/space/rules/displayName';
import type { Profile, SpaceMember } from '../../foundation/space/types';

/** The ids of the members mentioned in a message, each member tested on their own name. */
export function mentionedMemberIds(
  text: string,
  members: readonly Pick<SpaceMember, 'user'>[],
  gifHost?: GifHost,
): string[] {
  const plain = mentionPlainText(text, { gifHost });
  const ids = new Set<string>();
  for (const member of members) {
    if (mentionsName(plain, displayName(member.user))) ids.add(member.user.id);
  }
  return [...ids];
}

/** The mentioned ids that are not among a private channel's members. */
export function outsiderIds(
  mentioned: readonly string[],
  channelMemberIds: readonly string[],
): string[] {
  const inside = new Set(channelMemberIds);
  return mentioned.filter((id) => !inside.has(id));
}

/** Joins names as "A", "A and B" or "A, B and C". */
export function joinNames(names: readonly string[]): string {
  if (names.length <= 1) return names[0] ?? '';
  return `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
}

/** The title and text of the dialog that asks whether to add mentioned outsiders to a channel. */
export function tagConfirmTexts(
  outsiders: readonly string[],
  profilesById: ReadonlyMap<string, Profile>,
  channelRunningName: string | null,
): { title: string; body: string } {
  const names = outsiders.map((id) => displayName(profilesById.get(id)));
  const title = `Add ${joinNames(names)} to ${channelRunningName ?? 'this channel'}?`;
  const who = outsiders.length === 1 ? "They'll" : "They'll each";
  return {
    title,
    body: `${who} be able to read everything in this private channel, including earlier messages.`,
  };
}

/** The ids sent after the dialog: all of them, only the channel's members, or nothing ("no"). */
export function idsAfterConfirm(
  choice: 'add' | 'without' | 'cancel',
  mentioned: readonly string[],
  outsiders: readonly string[],
): string[] | 'no' {
  if (choice === 'cancel') return 'no';
  if (choice === 'add') return [...mentioned];
  const outside = new Set(outsiders);
  return mentioned.filter((id) => !outside.has(id));
}

/** What `confirmTags` needs from its surroundings: the channel's members and the dialog. */
export interface TagConfirmDeps {
  /** Reads the ids of the channel's members (`GET /channels/{channelId}/members`). */
  channelMemberIds: () => Promise<string[]>;
  /** Opens the dialog with its texts and answers the button pressed; closing it is "cancel". */
  ask: (texts: { title: string; body: string }) => Promise<'add' | 'without' | 'cancel'>;
  profilesById: ReadonlyMap<string, Profile>;
  /** The channel as named in running text ("#name"), or null when it is not found. */
  channelRunningName: string | null;
}

/**
 * Checks mentions of people outside a private channel, asking whether to add them; answers the
 * ids to send, or "no" when sending was cancelled.
 */
export async function confirmTags(
  ids: readonly string[],
  channelKind: string | null,
  deps: TagConfirmDeps,
): Promise<string[] | 'no'> {
  if (channelKind !== 'private' || ids.length === 0) return [...ids];
  const outsiders = outsiderIds(ids, await deps.channelMemberIds());
  if (outsiders.length === 0) return [...ids];
  const choice = await deps.ask(
    tagConfirmTexts(outsiders, deps.profilesById, deps.channelRunningName),
  );
  return idsAfterConfirm(choice, ids, outsiders);
}
