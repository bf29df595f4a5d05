import type { Session } from '@supabase/supabase-js';
import type { Profile } from '../space/types';

/** The name, e-mail line and picture the sidebar footer shows for the signed-in person. */
export function footerIdentity(
  currentUser: Profile | null,
  session: Session | null,
): { name: string; email: string; picture: string | null } {
  const meta = (session?.user.user_metadata ?? {}) as Record<string, unknown>;
  const text = (value: unknown) => (typeof value === 'string' && value !== '' ? value : null);
  const email = session?.user.email ?? currentUser?.email ?? '';
  const name = text(currentUser?.full_name) ?? text(meta.full_name) ?? text(meta.name) ?? email;
  const picture =
    text(currentUser?.avatar_url) ?? text(meta.avatar_url) ?? text(meta.picture) ?? null;
  return { name, email: email === name ? '' : email, picture };
}
