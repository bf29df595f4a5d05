import { useParams } from 'react-router';
import { PageHeader } from '../../foundation/shell/PageHeader';
import { channelInText } from '../../foundation/space/rules/channelLabel';
import { useSpace } from '../../foundation/space/useSpace';
import { ChannelView } from './ChannelView';

/** The channel route: a header with the channel's name above its timeline and composer. */
export function ChannelRoute() {
  const { channelId = '' } = useParams();
  const { channels } = useSpace();
  const channel = channels.find((candidate) => candidate.id === channelId);
  return (
    <div className="flex h-full min-h-0 flex-1 flex-col">
      <PageHeader
        title={channel ? channelInText(channel) : ''}
        subtitle={channel?.topic ?? undefined}
      />
      {/* Keyed by channel, so that switching channels starts a fresh timeline and composer. */}
      <ChannelView key={channelId} channelId={channelId} />
    </div>
  );
}
