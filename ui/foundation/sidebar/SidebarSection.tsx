import { ChevronDown, ChevronRight, Settings } from 'lucide-react';
import type { ReactNode } from 'react';
import { Link } from 'react-router';
import type { SidebarSection as Section } from './buildSections';
import { marqueeAttribute, marqueeTextAttribute } from './useLongNameScroll';

/** One sidebar section: gear link and foldable heading, the hub filter, and its items. */
export function SidebarSection(props: {
  section: Section;
  spaceId: string;
  collapsed: boolean;
  folded: boolean;
  onToggleFolded: () => void;
  filter: string;
  onFilter: (text: string) => void;
  children: ReactNode;
}) {
  const { section } = props;
  const listId = `sidebar-section-${section.key}`;
  const Chevron = props.folded ? ChevronRight : ChevronDown;
  return (
    <section className="mb-3">
      {props.collapsed ? (
        <hr className="mx-2 my-2 border-white/15" />
      ) : (
        <div className="flex items-center gap-1">
          {section.kind === 'hub' && (
            <Link
              to={`/s/${props.spaceId}/hubs/${section.hub.id}`}
              aria-label={`Settings for ${section.hub.name}`}
              title={`Settings for ${section.hub.name}`}
              draggable={false}
              className="flex size-6 shrink-0 items-center justify-center rounded text-white/50 hover:bg-white/10 hover:text-white"
            >
              <Settings size={14} />
            </Link>
          )}
          <h2 className="min-w-0 flex-1">
            <button
              type="button"
              aria-expanded={!props.folded}
              aria-controls={listId}
              onClick={props.onToggleFolded}
              className="flex w-full items-center gap-1 rounded px-1 py-1 text-left text-xs font-semibold tracking-wide text-white/60 uppercase hover:text-white"
            >
              <Chevron size={12} aria-hidden className="shrink-0" />
              <span
                {...{ [marqueeAttribute]: section.label }}
                className="min-w-0 flex-1 overflow-hidden"
              >
                <span
                  {...{ [marqueeTextAttribute]: '' }}
                  className="inline-block whitespace-nowrap"
                >
                  {section.label}
                </span>
              </span>
            </button>
          </h2>
        </div>
      )}
      {!props.folded && (
        <div id={listId}>
          {section.kind === 'hub' && section.filterable && !props.collapsed && (
            <input
              type="search"
              aria-label={`Find a channel in ${section.label}`}
              placeholder={`Find in ${section.visibleCount} channels`}
              value={props.filter}
              onChange={(event) => props.onFilter(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === 'Escape' && props.filter !== '') {
                  event.preventDefault();
                  event.stopPropagation();
                  props.onFilter('');
                }
              }}
              className="mx-1 mb-1 h-7 w-[calc(100%-0.5rem)] rounded-md bg-white/10 px-2 text-xs text-white placeholder:text-white/40 focus:outline-none"
            />
          )}
          {section.kind === 'hub' && section.noMatch && !props.collapsed && (
            <p className="px-2 py-1 text-xs text-white/50">No channels match.</p>
          )}
          <ul
            className={
              section.kind === 'conversations' ? 'max-h-[24.375rem] overflow-y-auto' : undefined
            }
          >
            {props.children}
          </ul>
        </div>
      )}
    </section>
  );
}
