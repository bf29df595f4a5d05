import * as Dialog from '@radix-ui/react-dialog';
import { Check } from 'lucide-react';
import { useState } from 'react';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { Spinner } from '../../foundation/shared/Spinner';
import { displayName } from '../../foundation/space/rules/displayName';
import { roleLabel } from '../../foundation/space/rules/roles';
import type { Role, SpaceMember } from '../../foundation/space/types';
import { dangerButton } from '../common/styles';
import {
  assignableRoles,
  canChangeRole,
  canRemoveMember,
  roleHints,
  type AssignableRole,
} from './roleRules';

/** The "Manage" sheet of one member: their role by the role rules, and removal from the space. */
export function MemberSheet(props: {
  member: SpaceMember;
  viewerRole: Role | null;
  viewerId: string | null;
  /** Sets the role and reloads the space; a failure is shown in the sheet. */
  onSetRole: (role: AssignableRole) => Promise<void>;
  onRemove: () => void;
  onClose: () => void;
}) {
  const { member, viewerRole } = props;
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const name = displayName(member.user);

  async function choose(role: AssignableRole) {
    if (busy || role === member.role) return;
    setBusy(true);
    setError(null);
    try {
      await props.onSetRole(role);
      props.onClose();
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      setBusy(false);
    }
  }

  const disabled = (role: AssignableRole) =>
    busy ||
    viewerRole === null ||
    (role !== member.role && !canChangeRole(viewerRole, member.role, role));

  return (
    <Dialog.Root open onOpenChange={(open) => !open && !busy && props.onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-50 flex w-[min(26rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-card bg-white p-6 shadow-xl">
          <Dialog.Title className="text-lg font-bold">{name}</Dialog.Title>
          <Dialog.Description className="sr-only">
            {`${name} is ${roleLabel(member.role)} in this space.`}
          </Dialog.Description>
          <div role="radiogroup" aria-label="Role" className="flex flex-col gap-1">
            {assignableRoles.map((role) => {
              const current = role === member.role;
              return (
                <button
                  key={role}
                  type="button"
                  role="radio"
                  aria-checked={current}
                  aria-label={roleLabel(role)}
                  aria-describedby={`role-hint-${role}`}
                  disabled={disabled(role)}
                  onClick={() => void choose(role)}
                  className="flex items-center gap-3 rounded-xl border border-neutral-200 px-3 py-2 text-left hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-500 disabled:cursor-not-allowed disabled:opacity-50 aria-checked:border-brand-500 aria-checked:bg-brand-50"
                >
                  <span className="flex min-w-0 flex-1 flex-col">
                    <span className="text-sm font-semibold">{roleLabel(role)}</span>
                    <span id={`role-hint-${role}`} className="text-xs text-neutral-600">
                      {roleHints[role]}
                    </span>
                  </span>
                  {current && <Check size={16} aria-hidden className="text-brand-600" />}
                </button>
              );
            })}
          </div>
          {busy && <Spinner label="Changing the role" />}
          {error && (
            <p role="alert" className="text-sm text-danger-600">
              {error}
            </p>
          )}
          {canRemoveMember(viewerRole, props.viewerId, {
            id: member.user.id,
            role: member.role,
          }) && (
            <button
              type="button"
              disabled={busy}
              onClick={props.onRemove}
              className={`${dangerButton} self-start`}
            >
              Remove from space
            </button>
          )}
          <Dialog.Close
            disabled={busy}
            className="self-end rounded-xl px-4 py-2 text-sm font-semibold hover:bg-neutral-100"
          >
            Done
          </Dialog.Close>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
