import type { ChatApi } from '../../foundation/chat/ChatApi';
import type { Space } from '../../foundation/space/types';
import { InviteByEmail } from './InviteByEmail';
import { InviteLinkSection } from './InviteLinkSection';

/** The side panel "Invite people": the invite link when there is one, e-mail invitations for managers. */
export function InvitePanel(props: {
  api: ChatApi;
  spaceId: string;
  space: Space | null;
  manager: boolean;
  refresh: () => Promise<void>;
}) {
  return (
    <aside
      id="invite-panel"
      aria-label="Invite people"
      className="flex w-[22rem] shrink-0 flex-col gap-8 overflow-auto border-l border-neutral-200 p-6"
    >
      {props.space?.invite_code && (
        <InviteLinkSection
          api={props.api}
          space={props.space}
          manager={props.manager}
          refresh={props.refresh}
        />
      )}
      {props.manager && <InviteByEmail api={props.api} spaceId={props.spaceId} />}
    </aside>
  );
}
