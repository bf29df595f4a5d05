import { useId, useState } from 'react';
import { useNavigate } from 'react-router';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { changeChannelSetting } from '../../foundation/chat/endpoints/channels';
import {
  deleteSpace,
  leaveSpace,
  renameSpace,
  setSpaceColour,
  setSpaceIcon,
} from '../../foundation/chat/endpoints/spaces';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { chatApi } from '../../foundation/session/backend';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { Spinner } from '../../foundation/shared/Spinner';
import type { Channel } from '../../foundation/space/types';
import { useSpace } from '../../foundation/space/useSpace';
import { ErrorBanner } from '../common/ErrorBanner';
import { ScreenColumn } from '../common/ScreenColumn';
import {
  dangerButton,
  fieldLabel,
  secondaryButton,
  sectionHeading,
  textField,
} from '../common/styles';
import { isManager } from '../people/roleRules';
import { ColourSection } from './ColourSection';
import { HiddenChannels } from './HiddenChannels';
import { IconSection } from './IconSection';
import { nameChanged, storageLine } from './storageLine';

/** "Space settings": name, storage, icon and colour, hidden channels, leaving and deleting. */
export function SpaceSettingsScreen({ api = chatApi }: { api?: ChatApi }) {
  const { spaceId, space, role, channels, refresh, patchChannel } = useSpace();
  const navigate = useNavigate();
  const nameId = useId();
  const currentName = space?.name ?? '';
  const [name, setName] = useState(currentName);
  const [seenName, setSeenName] = useState(currentName);
  const [renaming, setRenaming] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<'leave' | 'delete' | null>(null);
  const manager = isManager(role);

  // A rename, here or by someone else, replaces whatever was being typed.
  if (currentName !== seenName) {
    setSeenName(currentName);
    setName(currentName);
  }

  async function saveName() {
    setRenaming(true);
    setError(null);
    try {
      await renameSpace(api, spaceId, name);
      await refresh();
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      setRenaming(false);
    }
  }

  async function show(channel: Channel) {
    patchChannel(channel.id, { hidden: false });
    setError(null);
    try {
      await changeChannelSetting(api, channel.id, { hidden: false });
    } catch (thrown) {
      patchChannel(channel.id, { hidden: true });
      setError(errorMessage(thrown));
    }
  }

  const leaveTo = () => navigate('/?choose=1', { replace: true });

  return (
    <ScreenColumn title="Space settings">
      <ErrorBanner text={error} />
      <section aria-labelledby="space-heading" className="flex flex-col gap-3">
        <h2 id="space-heading" className={sectionHeading}>
          Space
        </h2>
        {manager ? (
          <form
            className="flex flex-col gap-2"
            onSubmit={(event) => {
              event.preventDefault();
              if (!renaming && nameChanged(name, currentName)) void saveName();
            }}
          >
            <label htmlFor={nameId} className={fieldLabel}>
              Name
            </label>
            <div className="flex gap-2">
              <input
                id={nameId}
                value={name}
                maxLength={80}
                onChange={(event) => setName(event.target.value)}
                className={textField}
              />
              {nameChanged(name, currentName) && (
                <button type="submit" disabled={renaming} className={`${secondaryButton} shrink-0`}>
                  {renaming && <Spinner />}
                  Save name
                </button>
              )}
            </div>
          </form>
        ) : (
          <p className="line-clamp-2 text-lg font-semibold break-words">{currentName}</p>
        )}
        <p className="text-sm text-neutral-600">{storageLine(space?.storage_bytes)}</p>
      </section>
      {manager && (
        <>
          <IconSection
            space={space}
            onChange={async (dataUrl) => {
              await setSpaceIcon(api, spaceId, dataUrl);
              await refresh();
            }}
          />
          <ColourSection
            colour={space?.color}
            onChoose={async (colour) => {
              await setSpaceColour(api, spaceId, colour);
              await refresh();
            }}
          />
        </>
      )}
      <HiddenChannels
        channels={channels.filter((channel) => channel.hidden)}
        onShow={(channel) => void show(channel)}
      />
      <div className="flex flex-wrap gap-2 border-t border-neutral-200 pt-6">
        <button type="button" onClick={() => setConfirming('leave')} className={secondaryButton}>
          Leave space
        </button>
        {role === 'owner' && (
          <button type="button" onClick={() => setConfirming('delete')} className={dangerButton}>
            Delete space
          </button>
        )}
      </div>
      <ConfirmDialog
        open={confirming === 'leave'}
        onOpenChange={(open) => !open && setConfirming(null)}
        title="Leave this space?"
        text="You'll lose access to its channels and messages unless you're invited back."
        confirmLabel="Leave space"
        onConfirm={async () => {
          await leaveSpace(api, spaceId);
          leaveTo();
        }}
      />
      <ConfirmDialog
        open={confirming === 'delete'}
        onOpenChange={(open) => !open && setConfirming(null)}
        title={`Delete ${space ? space.name : 'this space'}?`}
        text="Everyone loses access to all of its channels, messages and files."
        confirmLabel="Delete space"
        onConfirm={async () => {
          await deleteSpace(api, spaceId);
          leaveTo();
        }}
      />
    </ScreenColumn>
  );
}
