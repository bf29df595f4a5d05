import { Hash, Lock } from 'lucide-react';
import type { DragEvent, KeyboardEvent } from 'react';
import { Link } from 'react-router';
import { buildImageUrl } from '../shared/buildImageUrl';
import { spaceColourCss } from '../shell/spaceColourCss';
import { isConversation, isPrivateChannel } from '../space/rules/channelKind';
import { channelLabel } from '../space/rules/channelLabel';
import { colourForName } from '../space/rules/colourForName';
import { initialsOf } from '../space/rules/initialsOf';
import { needsAttention } from '../space/rules/needsAttention';
import type { Channel } from '../space/types';
import type { DropSide } from './reorder';
import { marqueeAttribute, marqueeTextAttribute } from './useLongNameScroll';

/** The drag and keyboard handlers a reorderable item uses. */
export interface ItemReorder {
  onDragStart: (event: DragEvent<HTMLAnchorElement>) => void;
  onDragEnd: () => void;
  onDragOver: (event: DragEvent<HTMLLIElement>) => void;
  onDrop: (event: DragEvent<HTMLLIElement>) => void;
  onKeyDown: (event: KeyboardEvent<HTMLAnchorElement>) => void;
}

/** One channel or conversation in the sidebar: icon, label, unread styling, reorder handles. */
export function SidebarItem(props: {
  channel: Channel;
  spaceId: string;
  current: boolean;
  collapsed: boolean;
  /** Handlers for channel items; conversations have none. */
  reorder?: ItemReorder;
  dragging: boolean;
  dropLine: DropSide | null;
  onNavigate?: () => void;
}) {
  const { channel, reorder } = props;
  const label = channelLabel(channel);
  const unread = needsAttention(channel);
  const line =
    props.dropLine === 'before'
      ? 'shadow-[inset_0_2px_0_var(--bb-brand-400)]'
      : props.dropLine === 'after'
        ? 'shadow-[inset_0_-2px_0_var(--bb-brand-400)]'
        : '';
  return (
    <li onDragOver={reorder?.onDragOver} onDrop={reorder?.onDrop} className={line}>
      <Link
        to={`/s/${props.spaceId}/c/${channel.id}`}
        aria-current={props.current ? 'page' : undefined}
        title={props.collapsed ? label : undefined}
        draggable={reorder !== undefined}
        data-channel-id={channel.id}
        data-dragging={props.dragging || undefined}
        onDragStart={reorder?.onDragStart}
        onDragEnd={reorder?.onDragEnd}
        onKeyDown={reorder?.onKeyDown}
        onClick={props.onNavigate}
        className={`flex h-8 items-center gap-2 rounded-lg px-2 text-sm ${
          props.current ? 'bg-white/15 text-white' : 'hover:bg-white/10'
        } ${unread ? 'font-bold text-white' : 'text-white/65'} ${props.dragging ? 'opacity-50' : ''}`}
      >
        <ChannelIcon channel={channel} label={label} />
        {!props.collapsed && (
          <span {...{ [marqueeAttribute]: label }} className="min-w-0 flex-1 overflow-hidden">
            <span {...{ [marqueeTextAttribute]: '' }} className="inline-block whitespace-nowrap">
              {unread ? (
                <>
                  <span className="sr-only">{`Unread: ${label}`}</span>
                  <span aria-hidden>{label}</span>
                </>
              ) : (
                label
              )}
            </span>
          </span>
        )}
      </Link>
    </li>
  );
}

function ChannelIcon({ channel, label }: { channel: Channel; label: string }) {
  if (isConversation(channel)) {
    const box = { width: 16, height: 16, minWidth: 16 };
    if (channel.dm_user_avatar_url) {
      const src = buildImageUrl(channel.dm_user_avatar_url, {
        width: 16,
        height: 16,
        fit: 'cover',
      });
      return <img src={src} alt="" style={box} className="rounded-full object-cover" />;
    }
    return (
      <span
        aria-hidden
        style={{ ...box, background: spaceColourCss(colourForName(label)), fontSize: 8 }}
        className="flex items-center justify-center rounded-full font-semibold text-neutral-50"
      >
        {initialsOf(label) || '?'}
      </span>
    );
  }
  const Icon = isPrivateChannel(channel) ? Lock : Hash;
  return <Icon size={16} aria-hidden className="shrink-0" />;
}
