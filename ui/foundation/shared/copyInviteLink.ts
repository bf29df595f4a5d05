import type { Space } from '../space/types';
import { showToast } from './showToast';

/** Copies the space's invite link to the clipboard and says whether that worked. */
export async function copyInviteLink(space: Pick<Space, 'share_url'>): Promise<void> {
  try {
    if (!space.share_url) throw new Error('This space has no invite link.');
    await navigator.clipboard.writeText(space.share_url);
    showToast('Invite link copied.', 'success');
  } catch {
    showToast("Couldn't copy the link. Find it under People.", 'error');
  }
}
