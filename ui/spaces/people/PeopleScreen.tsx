import { useEffect, useId, useState } from 'react';
import { useNavigate } from 'react-router';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { removeMember, setMemberRole } from '../../foundation/chat/endpoints/spaces';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { chatApi } from '../../foundation/session/backend';
import { useAuth } from '../../foundation/session/useAuth';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { openDirectConversation } from '../../foundation/shared/openDirectConversation';
import { Spinner } from '../../foundation/shared/Spinner';
import { displayName } from '../../foundation/space/rules/displayName';
import { roleLabel } from '../../foundation/space/rules/roles';
import type { SpaceMember } from '../../foundation/space/types';
import { useSpace } from '../../foundation/space/useSpace';
import { ErrorBanner } from '../common/ErrorBanner';
import { filterPeople } from '../common/peopleFilter';
import { PersonLabel } from '../common/PersonLabel';
import { ScreenColumn } from '../common/ScreenColumn';
import { fieldLabel, rowControl, secondaryButton, tag, textField } from '../common/styles';
import { InvitePanel } from './InvitePanel';
import { MemberSheet } from './MemberSheet';
import { canManageMember, canSeeInvitePanel, isManager, peopleCount } from './roleRules';

/** "People": every member with their role, conversations with them, invitations and roles. */
export function PeopleScreen({ api = chatApi }: { api?: ChatApi }) {
  const { spaceId, space, role, members, loading, refresh } = useSpace();
  const { session } = useAuth();
  const navigate = useNavigate();
  const fieldId = useId();
  const selfId = session?.user.id ?? null;
  const [filter, setFilter] = useState('');
  const [panelOpen, setPanelOpen] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [opening, setOpening] = useState<string | null>(null);
  const [managedId, setManagedId] = useState<string | null>(null);
  const [removing, setRemoving] = useState(false);

  useEffect(() => {
    void refresh();
    // Once per visit: the list should be current when the screen opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // The chosen member is read from the live list, so a role changed elsewhere shows at once.
  const managed = members.find((member) => member.user.id === managedId) ?? null;
  const matches = filterPeople(members, filter);
  const showPanelButton = canSeeInvitePanel(role);

  async function message(member: SpaceMember) {
    if (opening) return;
    setOpening(member.user.id);
    setError(null);
    try {
      const channelId = await openDirectConversation(api, spaceId, member.user.id, refresh);
      navigate(`/s/${spaceId}/c/${channelId}`);
    } catch (thrown) {
      setError(errorMessage(thrown));
      setOpening(null);
    }
  }

  function closeManaging() {
    setManagedId(null);
    setRemoving(false);
  }

  return (
    <ScreenColumn
      title="People"
      subtitle={peopleCount(members.length)}
      action={
        showPanelButton && (
          <button
            type="button"
            aria-expanded={panelOpen}
            aria-controls="invite-panel"
            onClick={() => setPanelOpen((open) => !open)}
            className={secondaryButton}
          >
            {panelOpen ? 'Close' : 'Invite people'}
          </button>
        )
      }
      aside={
        panelOpen &&
        showPanelButton && (
          <InvitePanel
            api={api}
            spaceId={spaceId}
            space={space}
            manager={isManager(role)}
            refresh={refresh}
          />
        )
      }
    >
      <ErrorBanner text={error} />
      <div className="flex flex-col gap-1.5">
        <label htmlFor={fieldId} className={fieldLabel}>
          Search people
        </label>
        <input
          id={fieldId}
          type="search"
          value={filter}
          placeholder="Name or email"
          autoCapitalize="none"
          autoCorrect="off"
          spellCheck={false}
          onChange={(event) => setFilter(event.target.value)}
          className={textField}
        />
      </div>
      {loading && members.length === 0 ? (
        <div className="flex justify-center py-6 text-neutral-500">
          <Spinner size={24} label="Loading people" />
        </div>
      ) : matches.length === 0 ? (
        <p className="py-6 text-center text-sm text-neutral-600">Nobody matches that</p>
      ) : (
        <ul aria-label="Members" className="flex flex-col gap-0.5">
          {matches.map((member) => {
            const self = member.user.id === selfId;
            const name = displayName(member.user);
            return (
              <li
                key={member.user.id}
                className="flex items-center gap-2 rounded-xl pr-2 hover:bg-neutral-50"
              >
                {self ? (
                  <span className="flex min-w-0 flex-1 px-3 py-2">
                    <PersonLabel member={member} self />
                  </span>
                ) : (
                  <button
                    type="button"
                    aria-label={`Message ${name}`}
                    aria-disabled={opening !== null}
                    onClick={() => void message(member)}
                    className="flex min-w-0 flex-1 items-center rounded-xl px-3 py-2 focus-visible:outline-2 focus-visible:outline-brand-500"
                  >
                    <PersonLabel member={member} />
                    {opening === member.user.id && <Spinner />}
                  </button>
                )}
                <span className={tag}>{roleLabel(member.role)}</span>
                {canManageMember(role, selfId, member.user.id) && (
                  <button
                    type="button"
                    aria-label={`Manage ${name}`}
                    onClick={() => setManagedId(member.user.id)}
                    className={rowControl}
                  >
                    Manage
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      {managed && !removing && (
        <MemberSheet
          member={managed}
          viewerRole={role}
          viewerId={selfId}
          onSetRole={async (next) => {
            await setMemberRole(api, spaceId, managed.user.id, next);
            await refresh();
          }}
          onRemove={() => setRemoving(true)}
          onClose={closeManaging}
        />
      )}
      <ConfirmDialog
        open={managed !== null && removing}
        onOpenChange={(open) => !open && closeManaging()}
        title="Remove this person?"
        text={`${managed ? displayName(managed.user) : ''} will lose access to every channel and hub here. Their messages stay.`}
        confirmLabel="Remove"
        onConfirm={async () => {
          if (!managed) return;
          await removeMember(api, spaceId, managed.user.id);
          await refresh();
        }}
      />
    </ScreenColumn>
  );
}
