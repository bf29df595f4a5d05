import { useEffect, useState } from 'react';
import { useParams } from 'react-router';
import { LastPlace } from '../../foundation/shared/LastPlace';
import { PageHeader } from '../../foundation/shell/PageHeader';
import { channelInText } from '../../foundation/space/rules/channelLabel';
import { useSession } from '../../foundation/session/useSession';
import { useSpace } from '../../foundation/space/useSpace';
import type { FocusRequest } from '../timeline/ConversationView';
import { BannerBar } from './BannerBar';
import { ChannelDetails } from './ChannelDetails';
import { ChannelView } from './ChannelView';
import { channelSubtitle } from './channelRules';
import { PanelButtons } from './PanelButtons';
import { panelTitles, type SidePanel as PanelKind } from './panelList';
import { PanelMessageList } from './PanelMessageList';
import { SidePanel } from './SidePanel';
import { ThreadPanel } from '../threads/ThreadPanel';

/** Whether a dialog is open, which keeps Escape for itself. */
function dialogIsOpen(): boolean {
  return document.querySelector('dialog[open], [aria-modal="true"], [role="dialog"]') !== null;
}

/**
 * The channel route: the header with the panel toggles, the banner over the timeline, and the
 * chosen side panel. The panel choice stays while switching channels; its content is rebuilt.
 */
export function ChannelScreen() {
  const { channelId = '' } = useParams();
  const space = useSpace();
  const { session } = useSession();
  const selfId = session?.user.id ?? '';
  const channel = space.channels.find((candidate) => candidate.id === channelId) ?? null;
  const [panel, setPanel] = useState<PanelKind | null>(null);
  // The open thread belongs to the channel it was opened in; another channel does not show it.
  const [thread, setThread] = useState<{ channelId: string; messageId: string } | null>(null);
  const openThreadHere = thread?.channelId === channelId ? thread.messageId : null;
  const [jump, setJump] = useState<{ channelId: string; request: FocusRequest } | null>(null);

  const { spaceId } = space;
  useEffect(() => {
    if (channelId) LastPlace.rememberChannel(spaceId, channelId);
  }, [spaceId, channelId]);

  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      if (event.key !== 'Escape' || event.defaultPrevented || dialogIsOpen()) return;
      setPanel(null);
      setThread(null);
    }
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);

  const openThread = (messageId: string) => {
    setPanel(null);
    setThread({ channelId, messageId });
  };
  const jumpTo = (messageId: string) =>
    setJump({ channelId, request: { messageId, key: `${messageId}-${Date.now()}` } });

  return (
    <div className="flex h-full min-h-0 flex-1 flex-col">
      <PageHeader
        title={channel ? channelInText(channel) : ''}
        subtitle={channel ? (channelSubtitle(channel, space.hubs) ?? undefined) : undefined}
        action={
          channel && (
            <PanelButtons
              open={panel}
              onToggle={(chosen) => setPanel((open) => (open === chosen ? null : chosen))}
            />
          )
        }
      />
      <div className="flex min-h-0 flex-1">
        <div className="flex min-w-0 flex-1 flex-col">
          {channel && <BannerBar key={`banner-${channelId}`} channel={channel} selfId={selfId} />}
          {/* Keyed by channel, so that switching channels starts a fresh timeline and composer. */}
          <ChannelView
            key={channelId}
            channelId={channelId}
            jumpRequest={jump?.channelId === channelId ? jump.request : null}
            onOpenThread={openThread}
          />
        </div>
        {channel && openThreadHere && (
          <ThreadPanel messageId={openThreadHere} onClose={() => setThread(null)} />
        )}
        {channel && panel && !openThreadHere && (
          <SidePanel title={panelTitles[panel]} onClose={() => setPanel(null)}>
            {panel === 'details' ? (
              <ChannelDetails key={channelId} channel={channel} selfId={selfId} />
            ) : (
              <PanelMessageList
                key={`${channelId}-${panel}`}
                kind={panel}
                channelId={channelId}
                onJump={jumpTo}
                onOpenThread={openThread}
              />
            )}
          </SidePanel>
        )}
      </div>
    </div>
  );
}
