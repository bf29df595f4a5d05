import { useState } from 'react';
import { useNavigate } from 'react-router';
import {
  addChannelMember,
  changeChannelSetting,
  leaveChannel,
  setTopic,
  type ChannelSetting,
} from '../../foundation/chat/endpoints/channels';
import { errorMessage } from '../../foundation/chat/errorMessage';
import { ConfirmDialog } from '../../foundation/shared/ConfirmDialog';
import { LastPlace } from '../../foundation/shared/LastPlace';
import { Spinner } from '../../foundation/shared/Spinner';
import { isConversation, isPrivateChannel } from '../../foundation/space/rules/channelKind';
import type { Channel } from '../../foundation/space/types';
import { useSpace } from '../../foundation/space/useSpace';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import { hideHint, leaveText, notifyLevelOf, notifyLevels } from './channelRules';
import { HubMove } from './HubMove';

const topicLimit = 250;

/** The channel's topic, the user's notification level and hiding, its hub and leaving it. */
export function ChannelSettings(props: {
  channel: Channel;
  selfId: string;
  onError: (text: string | null) => void;
}) {
  const { channel, onError } = props;
  const space = useSpace();
  const { chat } = useTimelineServices();
  const navigate = useNavigate();
  const current = channel.topic ?? '';
  const [topic, setTopicText] = useState(current);
  const [saving, setSaving] = useState(false);
  const [leaving, setLeaving] = useState(false);
  const [joining, setJoining] = useState(false);
  const conversation = isConversation(channel);
  const level = notifyLevelOf(channel);

  async function saveTopic() {
    setSaving(true);
    onError(null);
    try {
      const stored = await setTopic(chat, channel.id, topic.trim());
      space.patchChannel(channel.id, { topic: stored });
      setTopicText(stored);
    } catch (thrown) {
      onError(errorMessage(thrown));
    } finally {
      setSaving(false);
    }
  }

  async function join() {
    setJoining(true);
    onError(null);
    try {
      await addChannelMember(chat, channel.id, props.selfId);
      await space.refresh();
    } catch (thrown) {
      onError(errorMessage(thrown));
    } finally {
      setJoining(false);
    }
  }

  async function change(setting: ChannelSetting) {
    const before = { notify_level: channel.notify_level, hidden: channel.hidden };
    onError(null);
    space.patchChannel(
      channel.id,
      'notifyLevel' in setting ? { notify_level: setting.notifyLevel } : { hidden: setting.hidden },
    );
    try {
      await changeChannelSetting(chat, channel.id, setting);
    } catch (thrown) {
      space.patchChannel(channel.id, before);
      onError(errorMessage(thrown));
    }
  }

  const selected = notifyLevels.find((entry) => entry.value === level) ?? notifyLevels[0]!;
  return (
    <div className="flex flex-col gap-5 px-4 pt-5">
      {!conversation && (
        <section aria-labelledby="topic-heading">
          <h3 id="topic-heading" className="mb-2 text-sm font-bold">
            Topic
          </h3>
          <input
            aria-label="What this channel is for"
            placeholder="What this channel is for"
            value={topic}
            maxLength={topicLimit}
            onChange={(event) => setTopicText(event.target.value)}
            className="w-full rounded-lg border border-neutral-300 px-3 py-2 text-sm focus-visible:outline-2"
          />
          {topic.trim() !== current && (
            <button
              type="button"
              disabled={saving}
              onClick={() => void saveTopic()}
              className="mt-2 flex items-center gap-2 rounded-lg bg-neutral-900 px-3 py-1.5 text-sm font-semibold text-white focus-visible:outline-2"
            >
              {saving && <Spinner />}
              Save topic
            </button>
          )}
        </section>
      )}
      {!channel.is_member && !conversation && !isPrivateChannel(channel) && (
        <button
          type="button"
          disabled={joining}
          onClick={() => void join()}
          className="flex items-center gap-2 self-start rounded-lg bg-neutral-900 px-3 py-1.5 text-sm font-semibold text-white focus-visible:outline-2"
        >
          {joining && <Spinner />}
          Join channel
        </button>
      )}
      {channel.is_member && (
        <>
          <section aria-labelledby="notify-heading">
            <h3 id="notify-heading" className="mb-2 text-sm font-bold">
              Notifications
            </h3>
            <div
              role="radiogroup"
              aria-label="Notifications"
              className="flex rounded-lg border border-neutral-300 p-0.5"
            >
              {notifyLevels.map((entry) => (
                <button
                  key={entry.value}
                  type="button"
                  role="radio"
                  aria-checked={entry.value === level}
                  onClick={() => entry.value !== level && void change({ notifyLevel: entry.value })}
                  className={`flex-1 rounded-md px-2 py-1.5 text-sm focus-visible:outline-2 ${
                    entry.value === level
                      ? 'bg-neutral-900 font-semibold text-white'
                      : 'hover:bg-neutral-100'
                  }`}
                >
                  {entry.label}
                </button>
              ))}
            </div>
            <p className="mt-1 text-xs text-neutral-600">{selected.hint}</p>
          </section>
          <section className="flex items-start gap-3">
            <div className="flex-1">
              <p aria-hidden className="text-sm font-semibold">
                Hide from my list
              </p>
              <p className="text-xs text-neutral-600">{hideHint(channel)}</p>
            </div>
            <button
              type="button"
              role="switch"
              aria-checked={channel.hidden}
              aria-label="Hide from my list"
              onClick={() => void change({ hidden: !channel.hidden })}
              className={`relative h-6 w-11 shrink-0 rounded-full transition-colors focus-visible:outline-2 ${
                channel.hidden ? 'bg-neutral-900' : 'bg-neutral-300'
              }`}
            >
              <span
                aria-hidden
                className={`absolute top-0.5 size-5 rounded-full bg-white transition-all ${
                  channel.hidden ? 'left-5.5' : 'left-0.5'
                }`}
              />
            </button>
          </section>
          {!conversation && (
            <>
              <HubMove channel={channel} onError={onError} />
              <button
                type="button"
                onClick={() => setLeaving(true)}
                className="self-start rounded-lg border border-danger-600 px-3 py-1.5 text-sm font-semibold text-danger-600 hover:bg-red-50 focus-visible:outline-2"
              >
                Leave channel
              </button>
            </>
          )}
        </>
      )}
      <ConfirmDialog
        open={leaving}
        onOpenChange={setLeaving}
        title="Leave this channel?"
        text={leaveText(channel)}
        confirmLabel="Leave"
        onConfirm={async () => {
          await leaveChannel(chat, channel.id);
          // The space's start would otherwise pick the channel just left, still listed as public.
          LastPlace.forgetChannel(space.spaceId, channel.id);
          await space.refresh();
          void navigate(`/s/${space.spaceId}`, { replace: true });
        }}
      />
    </div>
  );
}
