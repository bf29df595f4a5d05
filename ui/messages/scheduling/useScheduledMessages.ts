import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import {
  deleteScheduled,
  listScheduled,
  scheduleMessage,
} from '../../foundation/chat/endpoints/scheduling';
import { errorMessage } from '../../foundation/chat/errorMessage';
import type { ScheduledMessage } from '../../foundation/chat/records';
import { parseEmphasis } from '../format/parseEmphasis';
import { useTimelineServices } from '../timeline/TimelineServicesContext';
import {
  nextScheduled,
  replacingScheduled,
  rereadDelay,
  visibleScheduled,
  withScheduled,
} from './scheduledList';

/** A composer's scheduled messages and what it can do with them. */
export interface ScheduledMessages {
  /** The entries this composer shows, due soonest first. */
  scheduled: ScheduledMessage[];
  error: string | null;
  clearError: () => void;
  /** Schedules `text` (prefix included) at `time`; true on success. */
  schedule: (text: string, mentionUserIds: string[], time: Date) => Promise<boolean>;
  /** Deletes an entry; true on success. */
  remove: (id: string) => Promise<boolean>;
}

/**
 * The user's scheduled messages of a channel, for the composer of the channel (`threadRootId`
 * null) or of one thread. The list is read when the composer opens and again a little after the
 * next entry was due, so that sent ones leave it and failed ones show why.
 */
export function useScheduledMessages(
  channelId: string,
  threadRootId: string | null,
): ScheduledMessages {
  const { chat } = useTimelineServices();
  const [list, setList] = useState<ScheduledMessage[]>([]);
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);

  // A failed read leaves the list as it was; the next timer or opening reads again.
  const read = useCallback(
    () =>
      listScheduled(chat, channelId).then(
        (fresh) => {
          if (mounted.current) setList(fresh);
        },
        () => undefined,
      ),
    [chat, channelId],
  );

  useEffect(() => {
    mounted.current = true;
    void read();
    return () => {
      mounted.current = false;
    };
  }, [read]);

  const scheduled = useMemo(() => visibleScheduled(list, threadRootId), [list, threadRootId]);
  const nextDue = nextScheduled(scheduled)?.send_at ?? null;
  useEffect(() => {
    if (nextDue === null) return undefined;
    const timer = window.setTimeout(() => void read(), rereadDelay(nextDue, Date.now()));
    return () => window.clearTimeout(timer);
  }, [nextDue, read]);

  const schedule = useCallback(
    async (text: string, mentionUserIds: string[], time: Date) => {
      setError(null);
      const parsed = parseEmphasis(text);
      const inThread = threadRootId !== null;
      const optimistic: ScheduledMessage = {
        id: `pending-${crypto.randomUUID()}`,
        channel_id: channelId,
        parent_id: threadRootId,
        in_thread: inThread,
        body: parsed.body,
        // A thread has no banner: "!!" there stands out as a highlight.
        emphasis: inThread && parsed.emphasis === 'banner' ? 'highlight' : parsed.emphasis,
        send_at: time.toISOString(),
        failed_reason: null,
        created_at: new Date().toISOString(),
      };
      setList((current) => withScheduled(current, optimistic));
      try {
        const stored = await scheduleMessage(chat, channelId, {
          body: text,
          mentionUserIds,
          sendAt: optimistic.send_at,
          parentId: threadRootId,
        });
        setList((current) => replacingScheduled(current, optimistic.id, stored));
        return true;
      } catch (thrown) {
        setList((current) => current.filter((entry) => entry.id !== optimistic.id));
        setError(errorMessage(thrown));
        return false;
      }
    },
    [chat, channelId, threadRootId],
  );

  const remove = useCallback(
    async (id: string) => {
      setError(null);
      try {
        await deleteScheduled(chat, id);
        setList((current) => current.filter((entry) => entry.id !== id));
        return true;
      } catch (thrown) {
        setError(errorMessage(thrown));
        return false;
      }
    },
    [chat],
  );

  const clearError = useCallback(() => setError(null), []);
  return { scheduled, error, clearError, schedule, remove };
}
