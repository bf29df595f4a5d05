import { useParams } from 'react-router';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import { chatApi } from '../../foundation/session/backend';
import { useAuth } from '../../foundation/session/useAuth';
import { Spinner } from '../../foundation/shared/Spinner';
import { useSpace } from '../../foundation/space/useSpace';
import { ScreenColumn } from '../common/ScreenColumn';
import { HubForm } from './HubForm';
import { HubPeople } from './HubPeople';
import { canMakeHub, canManageHub } from './hubRules';

/** "Hub settings" for a hub of the space with its people, or "New hub" for any other address. */
export function HubScreen({ api = chatApi }: { api?: ChatApi }) {
  const { hubId } = useParams();
  const { spaceId, hubs, channels, members, role, loading, refresh } = useSpace();
  const { session } = useAuth();
  const selfId = session?.user.id ?? null;
  const hub = hubs.find((candidate) => candidate.id === hubId) ?? null;

  if (!hub && hubId && hubId !== 'new' && loading) {
    return (
      <ScreenColumn title="Hub settings">
        <Spinner size={24} label="Loading the hub" />
      </ScreenColumn>
    );
  }

  const mayManage = hub ? canManageHub(role, selfId, hub) : canMakeHub(role);
  return (
    <ScreenColumn title={hub ? 'Hub settings' : 'New hub'}>
      {/* A fresh form for every hub the address names. */}
      <HubForm
        key={hub?.id ?? 'new'}
        api={api}
        spaceId={spaceId}
        hub={hub}
        mayManage={mayManage}
        hasChannels={hub !== null && channels.some((channel) => channel.hub_id === hub.id)}
        refresh={refresh}
      />
      {hub && (
        <HubPeople
          key={hub.id}
          api={api}
          spaceId={spaceId}
          hub={hub}
          spaceMembers={members}
          selfId={selfId}
          selfRole={role}
          mayManage={mayManage}
        />
      )}
    </ScreenColumn>
  );
}
