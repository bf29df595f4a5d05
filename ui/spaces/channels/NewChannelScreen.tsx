import { useId, useState } from 'react';
import { useNavigate } from 'react-router';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { createChannel } from '../../foundation/chat/endpoints/spaces';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { chatApi } from '../../foundation/session/backend';
import { Spinner } from '../../foundation/shared/Spinner';
import { useSpace } from '../../foundation/space/useSpace';
import { ErrorBanner } from '../common/ErrorBanner';
import { ScreenColumn } from '../common/ScreenColumn';
import { fieldLabel, primaryButton, textField } from '../common/styles';
import { canCreateChannel, channelNameLimit, normaliseChannelName } from './channelName';

/** "New channel": a name, an optional topic, the hub it goes in and whether it is private. */
export function NewChannelScreen({ api = chatApi }: { api?: ChatApi }) {
  const { spaceId, hubs, refresh } = useSpace();
  const navigate = useNavigate();
  const ids = useId();
  const [chosenHub, setChosenHub] = useState<string | null>(null);
  const [name, setName] = useState('');
  const [topic, setTopic] = useState('');
  const [isPrivate, setPrivate] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const hubId = hubs.some((hub) => hub.id === chosenHub) ? chosenHub : (hubs[0]?.id ?? null);
  const ready = canCreateChannel(hubId, name) && !busy;

  async function create() {
    if (!ready || hubId === null) return;
    setBusy(true);
    setError(null);
    try {
      const channelId = await createChannel(api, spaceId, { hubId, name, topic, isPrivate });
      await refresh();
      navigate(`/s/${spaceId}/c/${channelId}`, { replace: true });
    } catch (thrown) {
      setError(errorMessage(thrown));
      setBusy(false);
    }
  }

  return (
    <ScreenColumn title="New channel">
      <ErrorBanner text={error} />
      <form
        className="flex flex-col gap-5"
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <div className="flex flex-col gap-1.5">
          <label htmlFor={`${ids}-name`} className={fieldLabel}>
            Name
          </label>
          <input
            id={`${ids}-name`}
            value={name}
            maxLength={channelNameLimit}
            placeholder="launch-plans"
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            autoFocus
            onChange={(event) => setName(normaliseChannelName(event.target.value))}
            className={textField}
          />
        </div>
        <div className="flex flex-col gap-1.5">
          <label htmlFor={`${ids}-topic`} className={fieldLabel}>
            Topic (optional)
          </label>
          <input
            id={`${ids}-topic`}
            value={topic}
            maxLength={250}
            onChange={(event) => setTopic(event.target.value)}
            className={textField}
          />
        </div>
        <fieldset className="flex flex-col gap-1.5">
          <legend id={`${ids}-hub`} className={`${fieldLabel} mb-1.5`}>
            Hub
          </legend>
          <div role="radiogroup" aria-labelledby={`${ids}-hub`} className="flex flex-col gap-1">
            {hubs.map((hub) => (
              <label
                key={hub.id}
                className="flex cursor-pointer items-center gap-2 rounded-lg px-2 py-1.5 text-sm hover:bg-neutral-50"
              >
                <input
                  type="radio"
                  name={`${ids}-hub`}
                  checked={hub.id === hubId}
                  onChange={() => setChosenHub(hub.id)}
                  className="accent-brand-600"
                />
                {hub.name}
              </label>
            ))}
          </div>
        </fieldset>
        <label className="flex cursor-pointer items-start justify-between gap-4">
          <span className="flex flex-col">
            <span className={fieldLabel}>Private</span>
            <span className="text-sm text-neutral-600">Only people you add can see it.</span>
          </span>
          <input
            type="checkbox"
            role="switch"
            aria-label="Private"
            checked={isPrivate}
            onChange={(event) => setPrivate(event.target.checked)}
            className="mt-1 size-5 accent-brand-600"
          />
        </label>
        <button type="submit" disabled={!ready} className={`${primaryButton} self-start`}>
          {busy && <Spinner />}
          Create channel
        </button>
      </form>
    </ScreenColumn>
  );
}
