import { useParams } from 'react-router';
import { PageHeader } from '../shell/PageHeader';
import { useSpace } from '../space/useSpace';

/** The channel route: its header bar until the channel view arrives. */
export function ChannelRoute() {
  const { channelId } = useParams();
  const { channels } = useSpace();
  const channel = channels.find((candidate) => candidate.id === channelId);
  const label =
    channel?.kind === 'dm'
      ? (channel.dm_user_name ?? channel.dm_user_email ?? 'Someone')
      : `#${channel?.name ?? ''}`;
  return <PageHeader title={channel ? label : ''} subtitle={channel?.topic ?? undefined} />;
}
