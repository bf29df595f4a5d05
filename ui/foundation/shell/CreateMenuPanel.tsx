import * as Menu from '@radix-ui/react-dropdown-menu';
import { Plus } from 'lucide-react';
import { useNavigate } from 'react-router';
import type { Role } from '../space/types';
import { createTrigger, menuItem, menuPanel } from './menuStyles';

/** The Radix body of the "Create" menu, opened at once when `defaultOpen` is set. */
export function CreateMenuPanel({
  spaceId,
  role,
  defaultOpen,
}: {
  spaceId: string;
  role: Role | null;
  defaultOpen: boolean;
}) {
  const navigate = useNavigate();
  const go = (path: string) => () => navigate(`/s/${spaceId}/${path}`);
  return (
    <Menu.Root modal={false} defaultOpen={defaultOpen}>
      <Menu.Trigger aria-label="Create" title="Create" className={createTrigger}>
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
