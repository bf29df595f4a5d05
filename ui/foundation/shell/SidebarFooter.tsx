import { useAuth } from '../session/useAuth';
import { Avatar } from '../shared/Avatar';
import { footerIdentity } from './footerIdentity';

/** The signed-in person's picture, name and e-mail at the foot of the sidebar. */
export function SidebarFooter({ collapsed }: { collapsed: boolean }) {
  const { currentUser, session } = useAuth();
  const me = footerIdentity(currentUser, session);
  return (
    <div className="flex items-center gap-2 border-t border-white/10 px-3 py-3">
      <Avatar name={me.name} url={me.picture} size="lg" colour="var(--bb-brand-500)" />
      {!collapsed && (
        <div className="min-w-0 text-sm">
          <p className="truncate font-semibold text-white">{me.name}</p>
          <p className="truncate text-xs text-white/60">{me.email}</p>
        </div>
      )}
    </div>
  );
}
