import type { ChatApi } from '../ChatApi';
import type { NotificationItem } from '../records';
import { list, nullable, num, optional, record, text } from '../shape';
import { getChecked, postIgnoringAnswer } from './call';
import { notificationShape } from './recordShapes';

// The chat service's calls about the inbox.

/** One page of the inbox and the unread count. */
export interface NotificationPage {
  notifications: NotificationItem[];
  nextCursor: string | null;
  unreadCount: number;
}

/** GET /notifications: a page of the caller's inbox (the first without a cursor). */
export async function listNotifications(
  api: ChatApi,
  cursor?: string | null,
): Promise<NotificationPage> {
  const path = cursor ? `/notifications?cursor=${encodeURIComponent(cursor)}` : '/notifications';
  const answer = await getChecked(
    api,
    path,
    record({
      notifications: optional(list(notificationShape)),
      nextCursor: optional(nullable(text)),
      unreadCount: num,
    }),
  );
  return {
    notifications: answer.notifications ?? [],
    nextCursor: answer.nextCursor ?? null,
    unreadCount: answer.unreadCount,
  };
}

/** GET /notifications, read only for its unread count. */
export async function unreadNotificationCount(api: ChatApi): Promise<number> {
  return (await getChecked(api, '/notifications', record({ unreadCount: num }))).unreadCount;
}

/** POST /notifications/read: marks one item read, or all of them. */
export function markNotificationsRead(api: ChatApi, which: { id: string } | 'all'): Promise<void> {
  return postIgnoringAnswer(
    api,
    '/notifications/read',
    which === 'all' ? { all: true } : { ids: [which.id] },
  );
}
