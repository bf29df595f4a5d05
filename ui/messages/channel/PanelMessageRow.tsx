import { Paperclip } from 'lucide-react';
import type { KeyboardEvent, MouseEvent } from 'react';
import type { Message } from '../../foundation/chat/records';
import { formatSize } from '../../foundation/shared/formatSize';
import { MessageText } from '../format/MessageText';
import { PersonAvatar } from '../timeline/PersonAvatar';
import { panelDate, threadOf } from './panelList';

/** Presses on links, buttons and the like inside a row belong to them, not to the row. */
function fromInnerControl(event: MouseEvent | KeyboardEvent): boolean {
  const target = event.target as HTMLElement;
  return (
    target !== event.currentTarget &&
    target.closest('a, button, [role="button"]') !== event.currentTarget
  );
}

/** One message of the highlights or files panel; pressing it jumps to it or opens its thread. */
export function PanelMessageRow(props: {
  message: Message;
  authorName: string;
  authorAvatarUrl: string | null;
  mentionNames: readonly string[];
  onJump: (messageId: string) => void;
  onOpenThread: (rootId: string) => void;
}) {
  const { message } = props;
  const thread = threadOf(message);
  const isReply = message.parent_id !== null;
  const hint = isReply ? 'Opens the thread' : 'Shows it in the channel';
  const press = () => {
    if (isReply && thread) props.onOpenThread(thread.rootId);
    else props.onJump(message.id);
  };
  return (
    <li>
      <div
        role="button"
        tabIndex={0}
        title={hint}
        aria-description={hint}
        onClick={(event) => {
          if (!fromInnerControl(event)) press();
        }}
        onKeyDown={(event) => {
          if ((event.key === 'Enter' || event.key === ' ') && !fromInnerControl(event)) {
            event.preventDefault();
            press();
          }
        }}
        className={`flex cursor-pointer gap-2 rounded-lg px-3 py-2 hover:bg-neutral-50 focus-visible:outline-2 ${
          message.emphasis ? 'border-l-4 border-amber-500' : 'border-l-4 border-transparent'
        }`}
      >
        <PersonAvatar name={props.authorName} url={props.authorAvatarUrl} size="sm" />
        <div className="min-w-0 flex-1">
          <p className="flex flex-wrap items-baseline gap-x-2 text-sm">
            <span className="font-semibold">{props.authorName}</span>
            <span className="text-xs text-neutral-600">{panelDate(message.created_at)}</span>
            {message.emphasis === 'banner' && (
              <span className="rounded bg-amber-100 px-1.5 text-xs font-semibold text-amber-800">
                Banner
              </span>
            )}
          </p>
          <div className="text-sm">
            <MessageText body={message.body} mentionNames={props.mentionNames} />
          </div>
          {message.message_attachment.length > 0 && (
            <ul aria-label="Files" className="mt-1 flex flex-col gap-1">
              {message.message_attachment.map((file) => (
                <li
                  key={file.id}
                  className="flex items-center gap-2 rounded-md border border-neutral-200 px-2 py-1 text-xs"
                >
                  <Paperclip size={14} aria-hidden />
                  <span className="min-w-0 flex-1 truncate font-semibold">{file.filename}</span>
                  <span className="text-neutral-600">{formatSize(file.size)}</span>
                  <span className="text-neutral-600">{file.content_type}</span>
                </li>
              ))}
            </ul>
          )}
          {thread && (
            <button
              type="button"
              onClick={() => props.onOpenThread(thread.rootId)}
              className="mt-1 text-xs font-semibold text-brand-700 hover:underline"
            >
              {thread.label}
            </button>
          )}
        </div>
      </div>
    </li>
  );
}
