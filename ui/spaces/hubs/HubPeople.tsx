import { useId, useState } from 'react';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import {
  addHubMember,
  inviteHubGuest,
  listHubMembers,
  removeHubMember,
} from '../../foundation/chat/endpoints/hubs';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { Spinner } from '../../foundation/shared/Spinner';
import { useFreshWhileCached } from '../../foundation/shared/useFreshWhileCached';
import { displayName } from '../../foundation/space/rules/displayName';
import type { Hub, Role, SpaceMember } from '../../foundation/space/types';
import { PersonLabel } from '../common/PersonLabel';
import { rowControl, secondaryButton, sectionHeading, tag, textField } from '../common/styles';
import { hubCandidates, hubPeopleHint } from './hubRules';

/** A hub's people: who is in it, leaving it, adding people of the space and inviting guests. */
export function HubPeople(props: {
  api: ChatApi;
  spaceId: string;
  hub: Hub;
  spaceMembers: SpaceMember[];
  selfId: string | null;
  selfRole: Role | null;
  mayManage: boolean;
}) {
  const { api, spaceId, hub, mayManage } = props;
  const ids = useId();
  const hubMembers = useFreshWhileCached({
    key: `${spaceId}/${hub.id}`,
    load: () => listHubMembers(api, spaceId, hub.id),
  });
  const [email, setEmail] = useState('');
  const [busy, setBusy] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const list = hubMembers.data ?? null;
  const error = actionError ?? hubMembers.error;

  /** Runs one of the section's actions, then reloads the list whatever happened. */
  async function act(action: () => Promise<void>, success?: string) {
    setBusy(true);
    setActionError(null);
    setNote(null);
    try {
      await action();
      if (success) setNote(success);
    } catch (thrown) {
      setActionError(errorMessage(thrown));
    }
    await hubMembers.reload();
    setBusy(false);
  }

  const listed = list ? new Set(list.map((member) => member.user.id)) : null;
  const candidates = hubCandidates(props.spaceMembers, listed, hub.visibility, mayManage);
  // The actions below the list wait for its first answer (or failure): shown earlier, they would
  // be pushed down under the pointer when it arrives.
  const settled = list !== null || error !== null;

  return (
    <section aria-labelledby={`${ids}-people`} className="flex flex-col gap-3">
      <div className="flex flex-col gap-1">
        <h2 id={`${ids}-people`} className={sectionHeading}>
          People
        </h2>
        <p className="text-sm text-neutral-600">{hubPeopleHint(hub.visibility)}</p>
      </div>
      {error && (
        <p role="alert" className="text-sm text-danger-600">
          {error}
        </p>
      )}
      {list === null && !error && <Spinner label="Loading the hub's people" />}
      {list && (
        <ul aria-label="People in this hub" className="flex flex-col gap-0.5">
          {list.map((member) => {
            const self = member.user.id === props.selfId;
            const name = displayName(member.user);
            return (
              <li key={member.user.id} className="flex items-center gap-2 py-1">
                <PersonLabel member={member} self={self} />
                {member.role === 'guest' && <span className={tag}>Guest</span>}
                {self ? (
                  <button
                    type="button"
                    aria-label="Leave this hub"
                    disabled={busy}
                    onClick={() =>
                      void act(() => removeHubMember(api, spaceId, hub.id, member.user.id))
                    }
                    className={rowControl}
                  >
                    Leave
                  </button>
                ) : (
                  mayManage && (
                    <button
                      type="button"
                      aria-label={`Remove ${name} from this hub`}
                      disabled={busy}
                      onClick={() =>
                        void act(() => removeHubMember(api, spaceId, hub.id, member.user.id))
                      }
                      className={`${rowControl} text-danger-600`}
                    >
                      Remove
                    </button>
                  )
                )}
              </li>
            );
          })}
        </ul>
      )}
      {settled && props.selfRole !== 'guest' && candidates.length > 0 && (
        <>
          <h3 className="pt-2 text-sm font-bold">
            {hub.visibility === 'private' ? 'Add from the space' : 'Add a guest from the space'}
          </h3>
          <ul aria-label="People to add" className="flex flex-col gap-0.5">
            {candidates.map((member) => (
              <li key={member.user.id} className="flex items-center gap-2 py-1">
                <PersonLabel member={member} />
                {member.role === 'guest' && <span className={tag}>Guest</span>}
                <button
                  type="button"
                  aria-label={`Add ${displayName(member.user)}`}
                  disabled={busy}
                  onClick={() => void act(() => addHubMember(api, spaceId, hub.id, member.user.id))}
                  className={rowControl}
                >
                  Add
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
      {settled && mayManage && (
        <form
          className="flex flex-col gap-2 pt-2"
          onSubmit={(event) => {
            event.preventDefault();
            const address = email.trim();
            if (busy || address === '') return;
            void act(async () => {
              await inviteHubGuest(api, spaceId, hub.id, address);
              setEmail('');
            }, `Invited ${address} as a guest of ${hub.name}.`);
          }}
        >
          <label htmlFor={`${ids}-guest`} className="text-sm font-semibold">
            Invite a guest by email
          </label>
          <input
            id={`${ids}-guest`}
            type="email"
            inputMode="email"
            autoCapitalize="none"
            spellCheck={false}
            placeholder="client@example.com"
            value={email}
            disabled={busy}
            onChange={(event) => setEmail(event.target.value)}
            className={textField}
          />
          <p className="text-sm text-neutral-600">
            Guests can do everything here, but see only the hubs they&apos;re invited to.
          </p>
          <button
            type="submit"
            disabled={busy || email.trim() === ''}
            className={`${secondaryButton} self-start`}
          >
            {busy && <Spinner />}
            Invite guest
          </button>
          {note && (
            <p role="status" className="text-sm text-brand-700">
              {note}
            </p>
          )}
        </form>
      )}
    </section>
  );
}
