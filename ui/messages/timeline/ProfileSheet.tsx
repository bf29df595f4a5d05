import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { openDirectConversation } from '../../foundation/shared/openDirectConversation';
import { Spinner } from '../../foundation/shared/Spinner';
import { displayName } from '../../foundation/space/rules/displayName';
import { roleLabel } from '../../foundation/space/rules/roles';
import { useSpace } from '../../foundation/space/useSpace';
import { PersonAvatar } from './PersonAvatar';
import { useTimelineServices } from './TimelineServicesContext';
import { primaryButton } from '../../foundation/shared/buttonStyles';

/** A person's card: picture, name, e-mail and role, with "Message" to open a conversation. */
export function ProfileSheet(props: {
  userId: string;
  /** The signed-in user. */
  selfId: string;
  /** The name to show when the person is no longer a member. */
  fallbackName: string;
  onClose: () => void;
}) {
  const { spaceId, members, refresh } = useSpace();
  const { chat } = useTimelineServices();
  const navigate = useNavigate();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const member = members.find((candidate) => candidate.user.id === props.userId);
  const name = member ? displayName(member.user) : props.fallbackName;
  const self = props.userId === props.selfId;

  async function openConversation() {
    setBusy(true);
    setError(null);
    try {
      const channelId = await openDirectConversation(chat, spaceId, props.userId, refresh);
      props.onClose();
      navigate(`/s/${spaceId}/c/${channelId}`);
    } catch (thrown) {
      setError(errorMessage(thrown));
      setBusy(false);
    }
  }

  return (
    <Dialog.Root open onOpenChange={(open) => !open && props.onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-50 w-[min(22rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-card bg-white p-6 shadow-xl">
          {error && (
            <p role="alert" className="mb-3 text-sm text-danger-600">
              {error}
            </p>
          )}
          <div className="flex flex-col items-center gap-2 text-center">
            <PersonAvatar name={name} url={member?.user.avatar_url} size="lg" />
            <Dialog.Title className="text-lg font-bold">
              {self ? `${name} (you)` : name}
            </Dialog.Title>
            <Dialog.Description className="text-sm text-neutral-600">
              {member?.user.email ?? ''}
            </Dialog.Description>
            <span className="rounded bg-neutral-100 px-2 py-0.5 text-xs font-semibold">
              {member ? roleLabel(member.role) : 'No longer in this space'}
            </span>
          </div>
          {member && !self && (
            <button
              type="button"
              disabled={busy}
              onClick={() => void openConversation()}
              className={`mt-5 flex w-full items-center justify-center gap-2 ${primaryButton}`}
            >
              {busy && <Spinner />}
              Message
            </button>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
