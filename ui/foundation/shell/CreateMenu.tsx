import * as Menu from '@radix-ui/react-dropdown-menu';
import { Plus } from 'lucide-react';
import { useNavigate } from 'react-router';
import type { Role } from '../space/types';
import { menuItem, menuPanel } from './menuStyles';

/** The top bar's "Create" menu: new message, new hub (not for guests), new channel. */
export function CreateMenu({ spaceId, role }: { spaceId: string; role: Role | null }) {
  const navigate = useNavigate();
  const go = (path: string) => () => navigate(`/s/${spaceId}/${path}`);
  return (
    <Menu.Root modal={false}>
      <Menu.Trigger
        aria-label="Create"
        title="Create"
        className="flex size-9 items-center justify-center rounded-lg text-white hover:bg-white/10"
      >
        <Plus size={20} />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content align="end" sideOffset={6} className={menuPanel}>
          <Menu.Item className={menuItem} onSelect={go('new-conversation')}>
            New message
          </Menu.Item>
          {role !== 'guest' && (
            <Menu.Item className={menuItem} onSelect={go('hubs/new')}>
              New hub
            </Menu.Item>
          )}
          <Menu.Item className={menuItem} onSelect={go('new-channel')}>
            New channel
          </Menu.Item>
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
