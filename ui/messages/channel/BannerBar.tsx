import { Megaphone, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { clearBanner, getBanner } from '../../foundation/chat/endpoints/channels';
import { errorMessage } from '../../foundation/chat/errorMessage';
import type { Message } from '../../foundation/chat/records';
import { useRealtimeTopic } from '../../foundation/realtime/useRealtimeTopic';
import { useFreshWhileCached } from '../../foundation/shared/useFreshWhileCached';
import { displayName } from '../../foundation/space/rules/displayName';
import type { Channel } from '../../foundation/space/types';
import { useSpace } from '../../foundation/space/useSpace';
import { MessageText } from '../format/MessageText';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import { mayTakeBannerDown, relativeAge } from './channelRules';

const isBanner = (value: unknown): value is Message | null =>
  value === null ||
  (typeof value === 'object' && typeof (value as { id?: unknown }).id === 'string');

/** The current time, refreshed every half minute so that ages shown in minutes stay right. */
function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 30000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

/** The channel's banner above its timeline, kept live; a failed read shows no banner. */
export function BannerBar(props: { channel: Channel; selfId: string }) {
  const { channel, selfId } = props;
  const { members, role } = useSpace();
  const { chat, feed } = useTimelineServices();
  const [takeDownError, setTakeDownError] = useState<string | null>(null);
  const now = useMinuteClock();
  const banner = useFreshWhileCached<Message | null>({
    key: channel.id,
    cacheKey: `banner-${selfId}-${channel.id}`,
    accept: isBanner,
    load: () => getBanner(chat, channel.id),
  });
  const { reload, update } = banner;

  useRealtimeTopic(
    `channel:${channel.id}`,
    {
      onReady: () => void reload(),
      onEvent: (event, payload) => {
        if (event === 'channel.banner') {
          void reload();
          return;
        }
        const id = (payload as { id?: unknown } | null)?.id;
        if (typeof id !== 'string') return;
        if (event === 'message.deleted') update((current) => (current?.id === id ? null : current));
        if (event === 'message.updated') {
          update((current) =>
            current?.id === id ? { ...current, ...(payload as Partial<Message>) } : current,
          );
        }
      },
    },
    feed,
  );

  const message = banner.error ? null : banner.data;
  if (!message || message.deleted_at) return null;
  const author = members.find((member) => member.user.id === message.user_id);
  const authorName = author ? displayName(author.user) : 'Someone';
  const canTakeDown = mayTakeBannerDown({
    bannerAuthorId: message.user_id,
    channel,
    selfId,
    selfRole: role,
  });

  async function takeDown() {
    setTakeDownError(null);
    try {
      await clearBanner(chat, channel.id);
    } catch (thrown) {
      setTakeDownError(errorMessage(thrown));
    }
    await reload();
  }

  return (
    <section
      aria-label="Channel banner"
      className="flex items-start gap-3 border-b border-amber-200 bg-amber-50 px-5 py-2"
    >
      <Megaphone size={18} aria-hidden className="mt-0.5 shrink-0 text-amber-700" />
      <div className="min-w-0 flex-1">
        <p className="text-xs text-neutral-700">
          <span className="font-semibold">{authorName}</span>
          {` · set ${relativeAge(message.created_at, now)}`}
        </p>
        <div className="max-h-24 overflow-y-auto text-sm">
          <MessageText body={message.body} />
        </div>
        {takeDownError && (
          <p role="alert" className="text-sm text-danger-600">
            {takeDownError}
          </p>
        )}
      </div>
      {canTakeDown && (
        <button
          type="button"
          aria-label="Take the banner down"
          title="Take the banner down"
          onClick={() => void takeDown()}
          className="rounded-md p-1 text-neutral-700 hover:bg-amber-100 focus-visible:outline-2"
        >
          <X size={16} />
        </button>
      )}
    </section>
  );
}
