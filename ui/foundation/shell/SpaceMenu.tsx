import * as Menu from '@radix-ui/react-dropdown-menu';
import { ChevronDown } from 'lucide-react';
import { useNavigate } from 'react-router';
import { copyInviteLink } from '../shared/copyInviteLink';
import { spaceColourCss } from './spaceColourCss';
import type { Role, Space } from '../space/types';
import { menuItem, menuPanel } from './menuStyles';

/** The sidebar's space menu: invite link, people, hubs (managers only) and settings. */
export function SpaceMenu(props: {
  spaceId: string;
  space: Space | null;
  role: Role | null;
  collapsed: boolean;
}) {
  const navigate = useNavigate();
  const { space, role, collapsed } = props;
  const go = (path: string) => () => navigate(`/s/${props.spaceId}/${path}`);
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger
        aria-label="Space menu"
        className="flex w-full items-center gap-2 rounded-lg px-2 py-2 text-left text-sm font-semibold text-white hover:bg-white/10"
      >
        {space?.icon_url ? (
          <img src={space.icon_url} alt="" className="size-5 rounded-md object-cover" />
        ) : (
          <span
            className="size-2.5 shrink-0 rounded-full"
            style={{ background: spaceColourCss(space?.color) }}
          />
        )}
        {!collapsed && (
          <>
            <span className="min-w-0 flex-1 truncate">{space?.name ?? 'Banterly'}</span>
            <ChevronDown size={16} className="opacity-60" />
          </>
        )}
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content align="start" sideOffset={4} className={menuPanel}>
          <Menu.Item className={menuItem} onSelect={() => space && void copyInviteLink(space)}>
            Copy invite link
          </Menu.Item>
          <Menu.Item className={menuItem} onSelect={go('people')}>
            People
          </Menu.Item>
          {(role === 'owner' || role === 'admin') && (
            <Menu.Item className={menuItem} onSelect={go('hubs')}>
              Hubs
            </Menu.Item>
          )}
          <Menu.Item className={menuItem} onSelect={go('settings')}>
            Space settings
          </Menu.Item>
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
