import { memo } from 'react';
import { formatClock } from '../../foundation/shared/formatClock';
import { rowActions, offersAny, type ViewAbilities, type Viewer } from '../actions/actionRules';
import { MessageToolbar } from '../actions/MessageToolbar';
import { AttachmentList } from '../attachments/AttachmentList';
import { MessageText } from '../format/MessageText';
import { ReactionBar } from '../reactions/ReactionBar';
import { DaySeparator } from './DaySeparator';
import { NewDivider } from './NewDivider';
import { PersonAvatar } from './PersonAvatar';
import { ThreadSummary } from './ThreadSummary';
import { sameRow } from './rows';
import type { Message, PendingMessage, TimelineRow } from './types';
import { useRowActivity } from './useRowActivity';

/** What the rows' actions do; one object for all rows, so rows redraw only when they change. */
export interface RowHandlers {
  react: (message: Message, emoji: string) => void;
  reply: (messageId: string) => void;
  quote: (message: Message, authorName: string) => void;
  edit: (message: Message) => void;
  delete: (message: Message) => void;
}

/** What a row needs besides its message. */
export interface MessageRowProps {
  row: TimelineRow;
  /** The day separator's label when one goes above the row, else null. */
  dayLabel: string | null;
  /** The row is the first message that arrived since the person last read the channel. */
  firstUnread?: boolean;
  grouped: boolean;
  authorName: string;
  authorAvatarUrl?: string | null;
  /** Member names shown as mentions. */
  mentionNames: readonly string[];
  nameOf: (userId: string) => string;
  /** Tinted after a jump to this message. */
  focused?: boolean;
  onOpenProfile: (userId: string) => void;
  onMentionPress: (name: string) => void;
  onRetry: (item: PendingMessage) => void;
  onDiscard?: (item: PendingMessage) => void;
  onOpenThread?: (messageId: string) => void;
  /** Who looks at the row; with `abilities` and `handlers` it decides the row's actions. */
  viewer?: Viewer;
  abilities?: ViewAbilities;
  handlers?: RowHandlers;
}

/** Whether a row would draw the same: its message the same, every other property identical. */
function sameRowProps(a: MessageRowProps, b: MessageRowProps): boolean {
  const keys = Object.keys(a) as (keyof MessageRowProps)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => (key === 'row' ? sameRow(a.row, b.row) : Object.is(a[key], b[key])));
}

/** One message of a conversation: avatar and name line unless grouped, the text, and its state. */
export const MessageRow = memo(function MessageRow(props: MessageRowProps) {
  const { row } = props;
  const message = row.kind === 'sent' ? row.message : null;
  const deleted = message?.deleted_at != null;
  const emphasis = message && !deleted ? message.emphasis : null;
  const time = row.kind === 'sent' ? row.message.created_at : row.item.created_at;
  const authorId = message?.user_id ?? null;
  const openProfile = () => authorId && props.onOpenProfile(authorId);
  const { viewer, abilities, handlers } = props;
  const actions =
    message && viewer && abilities && handlers ? rowActions(message, viewer, abilities) : null;
  const attachments = message
    ? message.message_attachment
    : row.kind === 'pending'
      ? row.item.attachments
      : [];
  const offersActions = message !== null && actions !== null && offersAny(actions);
  const activity = useRowActivity();
  return (
    <div data-row-key={row.key}>
      {props.dayLabel !== null && <DaySeparator label={props.dayLabel} />}
      {props.firstUnread && <NewDivider />}
      <article
        aria-label={`${props.authorName}, ${formatClock(time)}`}
        data-emphasis={emphasis ?? undefined}
        // A row with actions takes focus, so that keyboard users reach its toolbar.
        tabIndex={offersActions ? 0 : undefined}
        {...(offersActions ? activity.rowHandlers : {})}
        className={[
          'relative flex gap-3 px-5 transition-colors duration-500 hover:bg-neutral-50 focus-within:bg-neutral-50 focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-sky-600',
          props.grouped ? 'py-0.5' : 'pt-2 pb-0.5',
          emphasis ? 'border-l-4 border-amber-500 bg-amber-50' : '',
          props.focused ? 'bg-yellow-100' : '',
        ].join(' ')}
      >
        <div className="w-9 shrink-0">
          {!props.grouped && (
            <button type="button" onClick={openProfile} aria-label={props.authorName} tabIndex={-1}>
              <PersonAvatar name={props.authorName} url={props.authorAvatarUrl} size="lg" />
            </button>
          )}
        </div>
        <div className="min-w-0 flex-1">
          {!props.grouped && (
            <div className="flex items-baseline gap-2">
              <button type="button" onClick={openProfile} className="font-bold hover:underline">
                {props.authorName}
              </button>
              <time dateTime={time} className="text-xs text-neutral-600">
                {formatClock(time)}
              </time>
              {emphasis && (
                <span className="rounded bg-amber-200 px-1.5 text-xs font-semibold">
                  {emphasis === 'banner' ? 'Banner' : 'Highlight'}
                </span>
              )}
            </div>
          )}
          {deleted ? (
            <p className="text-neutral-600 italic">This message was deleted</p>
          ) : (
            <div className="break-words">
              <MessageText
                body={row.kind === 'sent' ? row.message.body : row.item.body}
                mentionNames={props.mentionNames}
                onMentionPress={props.onMentionPress}
                muted={row.kind === 'pending' && row.item.status === 'sending'}
              />
              {message?.edited_at && <span className="text-xs text-neutral-500">edited</span>}
            </div>
          )}
          {!deleted && attachments.length > 0 && <AttachmentList attachments={attachments} />}
          {message && !deleted && (
            <ReactionBar
              reactions={message.message_reaction}
              selfId={viewer?.selfId ?? ''}
              onToggle={
                actions?.react && handlers ? (emoji) => handlers.react(message, emoji) : undefined
              }
            />
          )}
          {row.kind === 'pending' && row.item.status === 'failed' && (
            <div role="alert" className="mt-1 flex items-center gap-3 text-sm">
              <button
                type="button"
                onClick={() => props.onRetry(row.item)}
                className="font-semibold text-danger-700 hover:underline"
              >
                Didn't send. Retry.
              </button>
              {props.onDiscard && (
                <button
                  type="button"
                  onClick={() => props.onDiscard?.(row.item)}
                  className="text-neutral-600 hover:underline"
                >
                  Discard
                </button>
              )}
            </div>
          )}
          {message && props.onOpenThread && message.reply_count > 0 && (
            <ThreadSummary
              message={message}
              nameOf={props.nameOf}
              onOpen={() => props.onOpenThread?.(message.id)}
            />
          )}
        </div>
        {offersActions && activity.active && message && actions && handlers && (
          <MessageToolbar
            authorName={props.authorName}
            actions={actions}
            onPickerOpenChange={activity.hold}
            handlers={{
              onReact: (emoji) => handlers.react(message, emoji),
              onReply: () => handlers.reply(message.id),
              onQuote: () => handlers.quote(message, props.authorName),
              onEdit: () => handlers.edit(message),
              onDelete: () => handlers.delete(message),
            }}
          />
        )}
      </article>
    </div>
  );
}, sameRowProps);
