import { Bell } from 'lucide-react';
import { Link } from 'react-router';

/** The badge text for an unread count: the number, or "99+" above 99. */
export function badgeText(count: number): string {
  return count > 99 ? '99+' : String(count);
}

/** The top bar's link to the notifications page, with the unread count. */
export function NotificationsBell({ spaceId, unread }: { spaceId: string; unread: number }) {
  return (
    <Link
      to={`/s/${spaceId}/notifications`}
      title="Notifications"
      aria-label={unread > 0 ? `Notifications, ${unread} unread` : 'Notifications'}
      className="relative flex size-9 items-center justify-center rounded-lg text-white hover:bg-white/10"
    >
      <Bell size={20} />
      {unread > 0 && (
        <span
          aria-hidden
          className="absolute -top-0.5 -right-0.5 min-w-4 rounded-full bg-danger-500 px-1 text-center text-[10px] leading-4 font-bold"
        >
          {badgeText(unread)}
        </span>
      )}
    </Link>
  );
}
