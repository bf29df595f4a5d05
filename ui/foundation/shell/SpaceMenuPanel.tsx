import * as Menu from '@radix-ui/react-dropdown-menu';
import { useNavigate } from 'react-router';
import { copyInviteLink } from '../shared/copyInviteLink';
import type { Role, Space } from '../space/types';
import { menuItem, menuPanel, spaceMenuTrigger } from './menuStyles';
import { SpaceMenuLabel } from './SpaceMenuLabel';

/** The Radix body of the space menu, opened at once when `defaultOpen` is set. */
export function SpaceMenuPanel(props: {
  spaceId: string;
  space: Space | null;
  role: Role | null;
  collapsed: boolean;
  defaultOpen: boolean;
}) {
  const navigate = useNavigate();
  const { space, role, collapsed } = props;
  const go = (path: string) => () => navigate(`/s/${props.spaceId}/${path}`);
  return (
    <Menu.Root modal={false} defaultOpen={props.defaultOpen}>
      <Menu.Trigger aria-label="Space menu" className={spaceMenuTrigger}>
        <SpaceMenuLabel space={space} collapsed={collapsed} />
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
