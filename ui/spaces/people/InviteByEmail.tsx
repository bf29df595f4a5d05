import { useId, useState } from 'react';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { inviteByEmail, listInvites, revokeInvite } from '../../foundation/chat/endpoints/spaces';
import { errorMessage } from '../../foundation/chat/errorMessage';
import type { Invite } from '../../foundation/chat/records';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { Spinner } from '../../foundation/shared/Spinner';
import { useFreshWhileCached } from '../../foundation/shared/useFreshWhileCached';
import { roleLabel } from '../../foundation/space/rules/roles';
import { ErrorBanner } from '../common/ErrorBanner';
import { fieldLabel, secondaryButton, sectionHeading, textField } from '../common/styles';
import { canSendInvite } from './roleRules';

/** Managers' e-mail invitations: the form, and the pending ones with "Revoke". */
export function InviteByEmail(props: { api: ChatApi; spaceId: string }) {
  const { api, spaceId } = props;
  const ids = useId();
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<'member' | 'admin'>('member');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sentTo, setSentTo] = useState<string | null>(null);
  const pending = useFreshWhileCached({ key: spaceId, load: () => listInvites(api, spaceId) });
  const invites: Invite[] = pending.data ?? [];
  const [revoking, setRevoking] = useState<Invite | null>(null);

  async function send() {
    if (busy || !canSendInvite(email)) return;
    const address = email.trim();
    setBusy(true);
    setError(null);
    setSentTo(null);
    try {
      await inviteByEmail(api, spaceId, address, role);
      setSentTo(address);
      setEmail('');
      await pending.reload();
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      setBusy(false);
    }
  }

  return (
    <section aria-labelledby={`${ids}-heading`} className="flex flex-col gap-3">
      <h2 id={`${ids}-heading`} className={sectionHeading}>
        Invite by email
      </h2>
      <ErrorBanner text={error ?? pending.error} />
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          void send();
        }}
      >
        <div className="flex flex-col gap-1.5">
          <label htmlFor={`${ids}-email`} className={fieldLabel}>
            Email
          </label>
          <input
            id={`${ids}-email`}
            type="email"
            inputMode="email"
            autoComplete="email"
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            maxLength={254}
            placeholder="name@example.com"
            value={email}
            onChange={(event) => setEmail(event.target.value)}
            className={textField}
          />
        </div>
        <div role="radiogroup" aria-label="Role" className="flex gap-4">
          {(['member', 'admin'] as const).map((value) => (
            <label key={value} className="flex cursor-pointer items-center gap-2 text-sm">
              <input
                type="radio"
                name={`${ids}-role`}
                checked={role === value}
                onChange={() => setRole(value)}
                className="accent-brand-600"
              />
              {roleLabel(value)}
            </label>
          ))}
        </div>
        <button
          type="submit"
          disabled={busy || !canSendInvite(email)}
          className={`${secondaryButton} self-start`}
        >
          {busy && <Spinner />}
          Send invite
        </button>
        {sentTo && (
          <p role="status" className="text-sm text-brand-700">
            Invite sent to {sentTo}.
          </p>
        )}
      </form>
      {invites.length > 0 && (
        <>
          <h3 className="pt-2 text-sm font-bold">Waiting to join</h3>
          <ul aria-label="Waiting to join" className="flex flex-col gap-1">
            {invites.map((invite) => (
              <li key={invite.id} className="flex items-center gap-3 py-1">
                <span className="flex min-w-0 flex-1 flex-col">
                  <span className="truncate text-sm font-semibold">{invite.email}</span>
                  <span className="text-xs text-neutral-600">{roleLabel(invite.role)}</span>
                </span>
                <button
                  type="button"
                  aria-label={`Revoke invite to ${invite.email}`}
                  onClick={() => setRevoking(invite)}
                  className="rounded-lg px-2 py-1 text-sm font-semibold text-danger-600 hover:bg-danger-50 focus-visible:outline-2 focus-visible:outline-danger-500"
                >
                  Revoke
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
      <ConfirmDialog
        open={revoking !== null}
        onOpenChange={(open) => !open && setRevoking(null)}
        title="Revoke this invite?"
        text={`The link sent to ${revoking?.email ?? ''} will stop working.`}
        confirmLabel="Revoke"
        onConfirm={async () => {
          if (!revoking) return;
          await revokeInvite(api, revoking.id);
          await pending.reload();
        }}
      />
    </section>
  );
}
