import { useId, useState } from 'react';
import { useNavigate } from 'react-router';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { createHub, deleteHub, updateHub } from '../../foundation/chat/endpoints/hubs';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { Spinner } from '../../foundation/shared/Spinner';
import type { Hub } from '../../foundation/space/types';
import { ErrorBanner } from '../common/ErrorBanner';
import { dangerButton, fieldLabel, primaryButton, textField } from '../common/styles';
import { hubVisibilities } from './hubRules';

/** The fields of a hub, new or existing, with "Create hub" or "Save" and "Delete hub". */
export function HubForm(props: {
  api: ChatApi;
  spaceId: string;
  /** The hub being changed, or null for a new one. */
  hub: Hub | null;
  /** Whether the person may change (or, for a new hub, make) it. */
  mayManage: boolean;
  /** Whether a channel of the space still sits in the hub. */
  hasChannels: boolean;
  refresh: () => Promise<void>;
}) {
  const { api, spaceId, hub, mayManage } = props;
  const navigate = useNavigate();
  const ids = useId();
  const [name, setName] = useState(hub?.name ?? '');
  const [description, setDescription] = useState(hub?.description ?? '');
  const [visibility, setVisibility] = useState<Hub['visibility']>(hub?.visibility ?? 'public');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [deleting, setDeleting] = useState(false);

  const backToList = () => navigate(`/s/${spaceId}/hubs`, { replace: true });

  async function send() {
    if (busy || name.trim() === '') return;
    setBusy(true);
    setError(null);
    const fields = {
      name: name.trim(),
      visibility,
      description: description.trim() === '' ? null : description.trim(),
    };
    try {
      if (hub) await updateHub(api, spaceId, hub.id, fields);
      else await createHub(api, spaceId, fields);
      await props.refresh();
      backToList();
    } catch (thrown) {
      setError(errorMessage(thrown));
      setBusy(false);
    }
  }

  return (
    <form
      className="flex flex-col gap-5"
      onSubmit={(event) => {
        event.preventDefault();
        if (mayManage) void send();
      }}
    >
      <ErrorBanner text={error} />
      <div className="flex flex-col gap-1.5">
        <label htmlFor={`${ids}-name`} className={fieldLabel}>
          Name
        </label>
        <input
          id={`${ids}-name`}
          value={name}
          maxLength={80}
          placeholder="Marketing"
          readOnly={!mayManage}
          onChange={(event) => setName(event.target.value)}
          className={textField}
        />
      </div>
      <div className="flex flex-col gap-1.5">
        <label htmlFor={`${ids}-description`} className={fieldLabel}>
          Description (optional)
        </label>
        <textarea
          id={`${ids}-description`}
          value={description}
          maxLength={500}
          rows={3}
          placeholder="What this hub is for"
          readOnly={!mayManage}
          onChange={(event) => setDescription(event.target.value)}
          className={textField}
        />
      </div>
      <div className="flex flex-col gap-1.5">
        <span id={`${ids}-visibility`} className={fieldLabel}>
          Who can see it
        </span>
        <div
          role="radiogroup"
          aria-label="Who can see this hub"
          aria-readonly={!mayManage}
          className="flex flex-col gap-1"
        >
          {hubVisibilities.map((option) => (
            <label
              key={option.value}
              className="flex cursor-pointer items-start gap-3 rounded-xl border border-neutral-200 px-3 py-2 has-checked:border-brand-500 has-checked:bg-brand-50 has-disabled:cursor-default"
            >
              <input
                type="radio"
                name={`${ids}-visibility`}
                value={option.value}
                checked={visibility === option.value}
                disabled={!mayManage}
                aria-labelledby={`${ids}-${option.value}-label`}
                aria-describedby={`${ids}-${option.value}-hint`}
                onChange={() => setVisibility(option.value)}
                className="mt-1 accent-brand-600"
              />
              <span className="flex flex-col">
                <span id={`${ids}-${option.value}-label`} className="text-sm font-semibold">
                  {option.label}
                </span>
                <span id={`${ids}-${option.value}-hint`} className="text-xs text-neutral-600">
                  {option.hint}
                </span>
              </span>
            </label>
          ))}
        </div>
      </div>
      {mayManage && (
        <div className="flex flex-wrap items-start gap-2">
          <button type="submit" disabled={busy || name.trim() === ''} className={primaryButton}>
            {busy && <Spinner />}
            {hub ? 'Save' : 'Create hub'}
          </button>
          {hub && (
            <div className="flex flex-col gap-1">
              <button
                type="button"
                disabled={props.hasChannels}
                aria-describedby={props.hasChannels ? `${ids}-delete-note` : undefined}
                onClick={() => setDeleting(true)}
                className={dangerButton}
              >
                Delete hub
              </button>
              {props.hasChannels && (
                <p id={`${ids}-delete-note`} className="max-w-64 text-xs text-neutral-600">
                  Move or remove this hub&apos;s channels before deleting it.
                </p>
              )}
            </div>
          )}
        </div>
      )}
      {hub && (
        <ConfirmDialog
          open={deleting}
          onOpenChange={setDeleting}
          title="Delete this hub?"
          text="This can't be undone."
          confirmLabel="Delete hub"
          onConfirm={async () => {
            await deleteHub(api, spaceId, hub.id);
            await props.refresh();
            backToList();
          }}
        />
      )}
    </form>
  );
}
