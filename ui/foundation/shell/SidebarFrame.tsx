import { PanelLeftClose, PanelLeftOpen } from 'lucide-react';
import type { ReactNode } from 'react';
import type { Role, Space } from '../space/types';
import { SidebarFooter } from './SidebarFooter';
import { SpaceMenu } from './SpaceMenu';

/** The sidebar around its sections: header, space menu, footer and the collapse toggle. */
export function SidebarFrame(props: {
  spaceId: string;
  space: Space | null;
  role: Role | null;
  collapsed: boolean;
  onToggle: () => void;
  /** The sidebar's sections. */
  children?: ReactNode;
}) {
  const { collapsed } = props;
  const toggleLabel = collapsed ? 'Show sidebar' : 'Hide sidebar';
  return (
    <aside
      className={`frame-dark flex h-full shrink-0 flex-col bg-dark-700 text-white ${
        collapsed ? 'w-sidebar-collapsed' : 'w-sidebar'
      }`}
    >
      {/* Collapsed, the rail is too narrow for the mark and the toggle side by side: they stack. */}
      <div
        className={`flex shrink-0 items-center gap-2 ${
          collapsed ? 'flex-col py-3' : 'h-sidebar-header px-3'
        }`}
      >
        <a
          href="/"
          aria-label={collapsed ? 'Banterly' : undefined}
          className={`flex min-w-0 items-center gap-2 font-bold ${collapsed ? '' : 'flex-1'}`}
        >
          <span className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-brand-500">
            B
          </span>
          {!collapsed && <span className="truncate">Banterly</span>}
        </a>
        <button
          type="button"
          aria-label={toggleLabel}
          title={toggleLabel}
          onClick={props.onToggle}
          className="flex size-8 shrink-0 items-center justify-center rounded-lg text-white/70 hover:bg-white/10 hover:text-white"
        >
          {collapsed ? <PanelLeftOpen size={18} /> : <PanelLeftClose size={18} />}
        </button>
      </div>
      <div className="px-2">
        <SpaceMenu
          spaceId={props.spaceId}
          space={props.space}
          role={props.role}
          collapsed={collapsed}
        />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto px-2 py-2">{props.children}</div>
      <SidebarFooter collapsed={collapsed} />
    </aside>
  );
}
