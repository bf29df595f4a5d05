import { Loader2 } from 'lucide-react';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import type { ChatApi } from '../../foundation/chat/ChatApi';
import {
  listNotifications,
  markNotificationsRead,
} from '../../foundation/chat/endpoints/notifications';
import { chatApi } from '../../foundation/session/backend';
import { PageHeader } from '../../foundation/shell/PageHeader';
import { Spinner } from '../../foundation/shared/Spinner';
import { useSpace } from '../../foundation/space/useSpace';
import { NotificationRow } from './NotificationRow';
import { notificationPath } from './notificationText';
import { useInbox } from './useInbox';

/** The "Notifications" screen: the person's mentions and direct messages from all their spaces. */
export function InboxScreen({ api = chatApi }: { api?: ChatApi }) {
  const space = useSpace();
  const navigate = useNavigate();
  const [calls] = useState(() => ({
    list: (cursor?: string | null) => listNotifications(api, cursor),
    markRead: (which: { id: string } | 'all') => markNotificationsRead(api, which),
  }));
  const { state, inbox } = useInbox(calls);

  if (state.items === null) {
    return (
      <div className="flex min-h-0 flex-1 flex-col">
        <PageHeader title="Notifications" />
        <div className="flex justify-center py-10 text-neutral-500">
          <Spinner size={24} label="Loading notifications" />
        </div>
      </div>
    );
  }

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <PageHeader title="Notifications" />
      <div className="mx-auto flex w-full max-w-[36rem] flex-col gap-3 px-5 py-5">
        {state.error && (
          <div
            role="alert"
            className="flex items-center gap-3 rounded-xl border border-danger-200 bg-danger-50 px-4 py-3 text-sm text-danger-700"
          >
            <span className="flex-1">{state.error}</span>
            <button
              type="button"
              onClick={() => void inbox.load()}
              className="font-semibold underline"
            >
              Retry
            </button>
          </div>
        )}
        {space.unreadNotifications > 0 && (
          <button
            type="button"
            onClick={() => void inbox.markAll()}
            className="self-end rounded-xl border border-neutral-300 px-4 py-2 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-400"
          >
            Mark all as read
          </button>
        )}
        {state.items.length === 0 ? (
          <div className="flex flex-col items-center gap-1 py-10 text-center">
            <h2 className="text-base font-bold">Nothing new</h2>
            <p className="text-sm text-neutral-600">Mentions and direct messages show up here.</p>
          </div>
        ) : (
          <ul aria-label="Notifications" className="-mx-3 flex flex-col">
            {state.items.map((item) => (
              <NotificationRow
                key={item.id}
                item={item}
                currentSpaceId={space.spaceId}
                onOpen={() => {
                  inbox.markOne(item);
                  navigate(notificationPath(item));
                }}
              />
            ))}
          </ul>
        )}
        {state.cursor && (
          <button
            type="button"
            disabled={state.loadingMore}
            onClick={() => void inbox.more()}
            className="flex items-center justify-center gap-2 self-center rounded-xl border border-neutral-300 px-4 py-2 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-400"
          >
            {state.loadingMore && <Loader2 size={16} aria-hidden className="animate-spin" />}
            Show older
          </button>
        )}
      </div>
    </div>
  );
}
