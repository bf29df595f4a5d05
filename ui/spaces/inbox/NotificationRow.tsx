import type { NotificationItem } from '../../foundation/chat/records';
import { Avatar } from '../../foundation/shared/Avatar';
import { spaceColourCss } from '../../foundation/shell/spaceColourCss';
import { colourForName } from '../../foundation/space/rules/colourForName';
import {
  authorOf,
  notificationHeadline,
  notificationLabel,
  notificationPreview,
  notificationTime,
} from './notificationText';

/** One inbox entry as a full-width button: unread dot, author, headline, space, preview and time. */
export function NotificationRow(props: {
  item: NotificationItem;
  currentSpaceId: string;
  onOpen: () => void;
}) {
  const { item } = props;
  const unread = !item.read_at;
  const author = authorOf(item);
  const elsewhere = item.space_id !== props.currentSpaceId;
  return (
    <li>
      <button
        type="button"
        aria-label={notificationLabel(item, props.currentSpaceId)}
        onClick={props.onOpen}
        className="flex w-full items-start gap-3 rounded-xl px-3 py-3 text-left hover:bg-neutral-50 focus-visible:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-400"
      >
        <span
          aria-hidden
          className={`mt-3 size-2 shrink-0 rounded-full ${unread ? 'bg-brand-600' : 'invisible'}`}
        />
        <Avatar
          name={author}
          url={item.author_avatar_url}
          size="lg"
          colour={spaceColourCss(colourForName(author))}
        />
        <span className="flex min-w-0 flex-1 flex-col gap-0.5">
          <span className="flex items-start gap-2">
            <span
              className={`line-clamp-2 min-w-0 flex-1 text-sm ${unread ? 'font-semibold' : ''}`}
            >
              {notificationHeadline(item)}
            </span>
            {elsewhere && (
              <span
                className="max-w-[10rem] shrink-0 truncate rounded-full px-2 py-0.5 text-xs font-semibold text-[#fafaf9]"
                style={{ background: spaceColourCss(item.space_color) }}
              >
                {item.space_name}
              </span>
            )}
          </span>
          <span
            className={`line-clamp-3 text-sm break-words ${
              item.body === null ? 'text-neutral-500 italic' : 'text-neutral-700'
            }`}
          >
            {notificationPreview(item)}
          </span>
          <span className="text-xs text-neutral-500">{notificationTime(item)}</span>
        </span>
      </button>
    </li>
  );
}
