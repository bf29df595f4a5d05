import { useMemo, useState } from 'react';
import {
  addChannelMember,
  listChannelMembers,
  removeChannelMember,
} from '../../foundation/chat/endpoints/channels';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { Spinner } from '../../foundation/shared/Spinner';
import { useFreshWhileCached } from '../../foundation/shared/useFreshWhileCached';
import { isConversation } from '../../foundation/space/rules/channelKind';
import { channelInText } from '../../foundation/space/rules/channelLabel';
import { displayName } from '../../foundation/space/rules/displayName';
import type { Channel, Profile } from '../../foundation/space/types';
import { useSpace } from '../../foundation/space/useSpace';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import { mayRemoveMember } from './channelRules';
import { ChannelSettings } from './ChannelSettings';
import { MemberRow } from './MemberRow';
import { PanelNotice } from './PanelNotice';

const isProfileList = (value: unknown): value is Profile[] =>
  Array.isArray(value) &&
  value.every((item) => typeof (item as { id?: unknown } | null)?.id === 'string');

/** The name used for a person in the add list: full name, else e-mail, else "person". */
function addName(profile: Profile): string {
  return profile.full_name?.trim() || profile.email?.trim() || 'person';
}

/** The details panel: the channel's members (list, add, remove) and its settings. */
export function ChannelDetails(props: { channel: Channel; selfId: string }) {
  const { channel, selfId } = props;
  const space = useSpace();
  const { chat } = useTimelineServices();
  const [notice, setNotice] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const [addingId, setAddingId] = useState<string | null>(null);
  const [removing, setRemoving] = useState<Profile | null>(null);
  const members = useFreshWhileCached<Profile[]>({
    key: channel.id,
    cacheKey: `channel-members-${selfId}-${channel.id}`,
    accept: isProfileList,
    load: () => listChannelMembers(chat, channel.id),
  });
  const list = members.data;
  const roles = useMemo(
    () => new Map(space.members.map((member) => [member.user.id, member.role])),
    [space.members],
  );
  const outside = useMemo(() => {
    const inside = new Set((list ?? []).map((profile) => profile.id));
    return space.members.filter((member) => !inside.has(member.user.id));
  }, [list, space.members]);
  const canAdd =
    list !== undefined && channel.is_member && !isConversation(channel) && outside.length > 0;

  async function add(userId: string) {
    setAddingId(userId);
    setNotice(null);
    try {
      await addChannelMember(chat, channel.id, userId);
      await members.reload();
    } catch (thrown) {
      setNotice(errorMessage(thrown));
    } finally {
      setAddingId(null);
    }
  }

  const removingName = removing ? displayName(removing) : '';
  return (
    <div className="flex flex-col pb-6">
      {notice && <PanelNotice text={notice} />}
      {members.loading && (
        <div className="flex justify-center py-6">
          <Spinner size={20} label="Loading members" />
        </div>
      )}
      {members.error && <PanelNotice text={members.error} onRetry={() => void members.reload()} />}
      {list && (
        <section aria-label="Members" className="px-4 pt-4">
          <h3 className="mb-2 text-sm font-bold">{`In this conversation (${list.length})`}</h3>
          {list.length === 0 && <p className="text-sm text-neutral-600">Nobody has joined yet</p>}
          <ul className="flex flex-col gap-1">
            {list.map((profile) => {
              const name = displayName(profile);
              const removable = mayRemoveMember({
                channel,
                selfId,
                selfRole: space.role,
                memberId: profile.id,
                memberRole: roles.get(profile.id) ?? null,
              });
              return (
                <MemberRow
                  key={profile.id}
                  profile={profile}
                  name={name}
                  isSelf={profile.id === selfId}
                  action={
                    removable && (
                      <button
                        type="button"
                        aria-label={`Remove ${name}`}
                        onClick={() => setRemoving(profile)}
                        className="rounded-md px-2 py-1 text-xs font-semibold text-danger-600 hover:bg-red-50 focus-visible:outline-2"
                      >
                        Remove
                      </button>
                    )
                  }
                />
              );
            })}
          </ul>
          {canAdd && (
            <button
              type="button"
              aria-expanded={adding}
              onClick={() => setAdding((open) => !open)}
              className="mt-3 rounded-lg border border-neutral-300 px-3 py-1.5 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2"
            >
              {adding ? 'Done adding' : 'Add people'}
            </button>
          )}
          {canAdd && adding && (
            <ul aria-label="People to add" className="mt-2 flex flex-col gap-1">
              {outside.map(({ user }) => (
                <MemberRow
                  key={user.id}
                  profile={user}
                  name={displayName(user)}
                  action={
                    <button
                      type="button"
                      aria-label={`Add ${addName(user)}`}
                      disabled={addingId !== null}
                      onClick={() => void add(user.id)}
                      className="rounded-md px-2 py-1 text-xs font-semibold hover:bg-neutral-100 focus-visible:outline-2 disabled:opacity-50"
                    >
                      {addingId === user.id ? 'Adding…' : 'Add'}
                    </button>
                  }
                />
              ))}
            </ul>
          )}
        </section>
      )}
      {/* The settings come with the member list, which sits above them: shown earlier, they
          would be pushed down under the pointer when the list arrives. */}
      {!members.loading && (
        <ChannelSettings channel={channel} selfId={selfId} onError={setNotice} />
      )}
      <ConfirmDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        title={`Remove ${removingName || 'this person'} from ${channelInText(channel) || 'this channel'}?`}
        text="They'll lose access to this channel and its history. Anyone in the channel can add them back."
        confirmLabel="Remove"
        onConfirm={async () => {
          if (!removing) return;
          await removeChannelMember(chat, channel.id, removing.id);
          void members.reload();
        }}
      />
    </div>
  );
}
