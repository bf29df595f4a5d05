import { useState } from 'react';
import type { ChatApi } from '../chat/ChatApi';
import { signOut as signOutHere } from '../session/authClient';
import { chatApi } from '../session/backend';
import { useAuth } from '../session/useAuth';
import { ConfirmDialog } from '../shared/ConfirmDialog';
import { PageHeader } from '../shell/PageHeader';
import { displayName } from '../space/rules/displayName';
import { useSpace } from '../space/useSpace';
import { NotificationPreferences } from './NotificationPreferences';
import { PictureChooser } from './PictureChooser';
import { useChangePicture } from './useChangePicture';

/** The sign-out operation of the backend library, with its optional scope. */
export type SignOut = (options?: { scope: 'local' }) => Promise<unknown>;

/** The page "You": identity and picture, notification preferences, sign out and account deletion. */
export function YouPage(props: { api?: ChatApi; signOut?: SignOut }) {
  const { api = chatApi } = props;
  const signOut: SignOut = props.signOut ?? ((options) => signOutHere(options));
  const { members } = useSpace();
  const { session } = useAuth();
  const changePicture = useChangePicture(api);
  const [deleting, setDeleting] = useState(false);
  const me = members.find((member) => member.user.id === session?.user.id)?.user ?? null;
  const name = me ? displayName(me) : '';

  return (
    <div className="flex flex-col">
      <PageHeader title="You" />
      <div className="mx-auto flex w-full max-w-[36rem] flex-col gap-6 p-6">
        <div className="flex items-center gap-4">
          <PictureChooser
            name={name}
            url={me?.avatar_url}
            onFile={(file) => void changePicture(file)}
          />
          <div className="min-w-0">
            <p className="truncate text-2xl font-bold">{name}</p>
            <p className="truncate text-sm text-neutral-600">{me?.email ?? session?.user.email}</p>
          </div>
        </div>
        <section className="flex flex-col gap-3">
          <h2 className="text-base font-bold">Notifications</h2>
          <NotificationPreferences api={api} />
        </section>
        <div className="flex flex-col gap-3">
          <div className="flex gap-2">
            <button
              type="button"
              onClick={() => void signOut()}
              className="rounded-xl border border-neutral-300 px-4 py-2 text-sm font-semibold"
            >
              Sign out
            </button>
            <button
              type="button"
              onClick={() => setDeleting(true)}
              className="rounded-xl bg-danger-600 px-4 py-2 text-sm font-semibold text-white"
            >
              Delete account
            </button>
          </div>
          <p className="text-xs text-neutral-600">
            Your messages stay, shown as from &quot;Deleted user&quot;. If you&apos;re the only
            owner of a space, hand it to someone else first.
          </p>
        </div>
      </div>
      <ConfirmDialog
        open={deleting}
        onOpenChange={setDeleting}
        title="Delete your account?"
        text="You'll be signed out and removed from every space. This can't be undone."
        confirmLabel="Delete my account"
        onConfirm={async () => {
          await api.post('/account/delete');
          await signOut({ scope: 'local' });
        }}
      />
    </div>
  );
}
