import { useState } from 'react';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { rotateInviteCode } from '../../foundation/chat/endpoints/spaces';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { copyInviteLink } from '../../foundation/shared/copyInviteLink';
import type { Space } from '../../foundation/space/types';
import { secondaryButton, sectionHeading } from '../common/styles';

/** The space's invite link (or bare code) with "Copy invite link", and for managers a new one. */
export function InviteLinkSection(props: {
  api: ChatApi;
  space: Space;
  manager: boolean;
  refresh: () => Promise<void>;
}) {
  const { space } = props;
  const [asking, setAsking] = useState(false);
  return (
    <section aria-labelledby="invite-link-heading" className="flex flex-col gap-3">
      <h2 id="invite-link-heading" className={sectionHeading}>
        Invite link
      </h2>
      <p className="text-sm text-neutral-600">
        Anyone with this link can join {space.name} and read its public channels. It keeps working
        until you get a new one.
      </p>
      <p
        aria-label="Invite address"
        className="rounded-input border border-neutral-200 bg-neutral-50 px-3 py-2 font-mono text-xs break-all select-all"
      >
        {space.share_url ?? space.invite_code}
      </p>
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          onClick={() => void copyInviteLink(space)}
          className={secondaryButton}
        >
          Copy invite link
        </button>
        {props.manager && (
          <button type="button" onClick={() => setAsking(true)} className={secondaryButton}>
            Get a new link
          </button>
        )}
      </div>
      <ConfirmDialog
        open={asking}
        onOpenChange={setAsking}
        title="Get a new invite link?"
        text="The current link and code stop working straight away. People already here stay."
        confirmLabel="Get a new link"
        onConfirm={async () => {
          await rotateInviteCode(props.api, space.id);
          await props.refresh();
        }}
      />
    </section>
  );
}
