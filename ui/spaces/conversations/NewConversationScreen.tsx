import { useEffect, useId, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { chatApi } from '../../foundation/session/backend';
import { useAuth } from '../../foundation/session/useAuth';
import { openDirectConversation } from '../../foundation/shared/openDirectConversation';
import { displayName } from '../../foundation/space/rules/displayName';
import { useSpace } from '../../foundation/space/useSpace';
import { ErrorBanner } from '../common/ErrorBanner';
import { filterPeople } from '../common/peopleFilter';
import { PersonLabel } from '../common/PersonLabel';
import { ScreenColumn } from '../common/ScreenColumn';
import { fieldLabel, primaryButton, secondaryButton, textField } from '../common/styles';

/** "New message": find a person of the space and open the conversation with them. */
export function NewConversationScreen({ api = chatApi }: { api?: ChatApi }) {
  const { spaceId, members, loading, refresh } = useSpace();
  const { session } = useAuth();
  const navigate = useNavigate();
  const fieldId = useId();
  const [filter, setFilter] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const opening = useRef(false);
  const selfId = session?.user.id ?? null;

  useEffect(() => {
    void refresh();
    // Once per visit: the member list should be current when the screen opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const candidates = members.filter((member) => member.user.id !== selfId);
  const matches = filterPeople(candidates, filter);

  async function open(userId: string) {
    // A second press while the first conversation opens is ignored.
    if (opening.current) return;
    opening.current = true;
    setBusy(true);
    setError(null);
    try {
      const channelId = await openDirectConversation(api, spaceId, userId, refresh);
      navigate(`/s/${spaceId}/c/${channelId}`, { replace: true });
    } catch (thrown) {
      setError(errorMessage(thrown));
      setBusy(false);
      opening.current = false;
    }
  }

  if (!loading && candidates.length === 0) {
    return (
      <ScreenColumn title="New message">
        <div className="flex flex-col items-center gap-3 py-12 text-center">
          <h2 className="text-lg font-bold">Nobody to message yet</h2>
          <p className="text-sm text-neutral-600">
            Invite someone to this space to start a conversation.
          </p>
          <button
            type="button"
            onClick={() => navigate(`/s/${spaceId}/people`)}
            className={primaryButton}
          >
            Invite people
          </button>
        </div>
      </ScreenColumn>
    );
  }

  return (
    <ScreenColumn title="New message">
      <ErrorBanner text={error} />
      <div className="flex flex-col gap-1.5">
        <label htmlFor={fieldId} className={fieldLabel}>
          Find people
        </label>
        <input
          id={fieldId}
          type="search"
          value={filter}
          placeholder="Name or email"
          autoCapitalize="none"
          autoCorrect="off"
          spellCheck={false}
          autoFocus
          onChange={(event) => setFilter(event.target.value)}
          className={textField}
        />
      </div>
      {matches.length === 0 ? (
        <p className="py-6 text-center text-sm text-neutral-600">Nobody matches that</p>
      ) : (
        <ul aria-label="People" aria-busy={busy} className="flex flex-col gap-0.5">
          {matches.map((member) => (
            <li key={member.user.id}>
              <button
                type="button"
                aria-label={`Message ${displayName(member.user)}`}
                aria-disabled={busy}
                onClick={() => void open(member.user.id)}
                className="flex w-full items-center rounded-xl px-3 py-2 hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-500 aria-disabled:cursor-wait"
              >
                <PersonLabel member={member} />
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="mb-3 flex flex-col items-start gap-2 border-t border-neutral-200 pt-4 pb-[max(0.75rem,env(safe-area-inset-bottom))]">
        <p className="text-sm text-neutral-600">
          Talking with a few people? Make a private channel.
        </p>
        <button
          type="button"
          onClick={() => navigate(`/s/${spaceId}/new-channel`, { replace: true })}
          className={secondaryButton}
        >
          New private channel
        </button>
      </div>
    </ScreenColumn>
  );
}
