import { useEffect, useMemo, useRef, useState, type DragEvent } from 'react';
import { useMatch } from 'react-router';
import { markStartup } from '../boot/startupMarks';
import type { ChatApi } from '../chat/ChatApi';
import { chatApi } from '../session/backend';
import { useSpace } from '../space/useSpace';
import { buildSections, type SidebarSection as Section } from './buildSections';
import { channelDragType, dropOrder, dropSide, moveOrder, type DropSide } from './reorder';
import { SidebarItem, type ItemReorder } from './SidebarItem';
import { SidebarSection } from './SidebarSection';
import { useLongNameScroll } from './useLongNameScroll';
import type { SidebarState } from './useSidebarState';

/** The sidebar's sections for the open space, with reordering inside hub sections. */
export function Sidebar(props: {
  state: SidebarState;
  collapsed: boolean;
  api?: ChatApi;
  /** Called when an item is chosen (the narrow layout closes its menu). */
  onNavigate?: () => void;
}) {
  const { state, api = chatApi } = props;
  const space = useSpace();
  const open = useMatch('/s/:spaceId/c/:channelId')?.params.channelId ?? null;
  const root = useRef<HTMLDivElement>(null);
  const [drag, setDrag] = useState<{ id: string; section: string } | null>(null);
  const [line, setLine] = useState<{ id: string; side: DropSide } | null>(null);
  useLongNameScroll(root);
  const hasChannels = space.channels.length > 0;
  useEffect(() => {
    if (hasChannels) markStartup('sidebar');
  }, [hasChannels]);

  const sections = useMemo(
    () =>
      buildSections({
        hubs: space.hubs,
        channels: space.channels,
        filters: state.filters,
        openChannelId: open,
      }),
    [space.hubs, space.channels, state.filters, open],
  );

  function saveOrder(order: string[]) {
    order.forEach((id, index) => space.patchChannel(id, { sort_position: index }));
    api
      .post(`/spaces/${space.spaceId}/channel-order`, { channelIds: order })
      .catch(() => space.refresh());
  }

  function endDrag() {
    setDrag(null);
    setLine(null);
  }

  function reorderFor(section: Section, channelId: string): ItemReorder | undefined {
    if (section.kind !== 'hub') return undefined;
    const ids = section.channels.map((channel) => channel.id);
    const accepts = (event: DragEvent) =>
      drag !== null &&
      drag.section === section.key &&
      Array.from(event.dataTransfer.types).includes(channelDragType);
    return {
      onDragStart: (event) => {
        event.dataTransfer.setData(channelDragType, channelId);
        event.dataTransfer.effectAllowed = 'move';
        setDrag({ id: channelId, section: section.key });
      },
      onDragEnd: endDrag,
      onDragOver: (event) => {
        if (!accepts(event)) {
          if (line) setLine(null);
          return;
        }
        event.preventDefault();
        event.dataTransfer.dropEffect = 'move';
        const side = dropSide(event.clientY, event.currentTarget.getBoundingClientRect());
        const next = channelId === drag?.id ? null : { id: channelId, side };
        if (next?.id !== line?.id || next?.side !== line?.side) setLine(next);
      },
      onDrop: (event) => {
        if (!accepts(event) || !drag) return;
        event.preventDefault();
        const side = dropSide(event.clientY, event.currentTarget.getBoundingClientRect());
        const order = dropOrder(ids, drag.id, channelId, side);
        endDrag();
        if (order) saveOrder(order);
      },
      onKeyDown: (event) => {
        if (!event.altKey || (event.key !== 'ArrowUp' && event.key !== 'ArrowDown')) return;
        event.preventDefault();
        const order = moveOrder(ids, channelId, event.key === 'ArrowUp' ? -1 : 1);
        if (!order) return;
        saveOrder(order);
        // Moving the item's node can drop the focus; put it back on the moved item.
        requestAnimationFrame(() =>
          root.current
            ?.querySelector<HTMLElement>(`[data-channel-id="${CSS.escape(channelId)}"]`)
            ?.focus(),
        );
      },
    };
  }

  return (
    <div
      ref={root}
      onDragStartCapture={(event) => {
        const item = (event.target as Element).closest?.('[data-channel-id][draggable="true"]');
        if (!item) event.preventDefault();
      }}
    >
      {sections.map((section) => (
        <SidebarSection
          key={section.key}
          section={section}
          spaceId={space.spaceId}
          collapsed={props.collapsed}
          folded={state.folded.has(section.key)}
          onToggleFolded={() => state.toggleFolded(section.key)}
          filter={state.filters[section.key] ?? ''}
          onFilter={(text) => state.setFilter(section.key, text)}
        >
          {section.channels.map((channel) => (
            <SidebarItem
              key={channel.id}
              channel={channel}
              spaceId={space.spaceId}
              current={channel.id === open}
              collapsed={props.collapsed}
              reorder={reorderFor(section, channel.id)}
              dragging={drag?.id === channel.id}
              dropLine={line?.id === channel.id ? line.side : null}
              onNavigate={props.onNavigate}
            />
          ))}
        </SidebarSection>
      ))}
    </div>
  );
}
