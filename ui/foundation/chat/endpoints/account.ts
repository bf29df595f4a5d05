import type { ChatApi } from '../ChatApi';
import { bool, oneOf, record } from '../shape';
import { getChecked, postIgnoringAnswer } from './call';

// The chat service's calls about the signed-in person's own account.

/** The person's e-mail preferences. */
export interface EmailPreferences {
  email_dms: boolean;
  email_mentions: boolean;
  digest: 'daily' | 'off';
}

/** GET /me/notification-preferences. */
export async function getEmailPreferences(api: ChatApi): Promise<EmailPreferences> {
  const shape = record({
    preferences: record({ email_dms: bool, email_mentions: bool, digest: oneOf('daily', 'off') }),
  });
  return (await getChecked(api, '/me/notification-preferences', shape)).preferences;
}

/** POST /me/notification-preferences: the one changed key. */
export function setEmailPreference(api: ChatApi, change: Partial<EmailPreferences>): Promise<void> {
  return postIgnoringAnswer(api, '/me/notification-preferences', change);
}

/** POST /profile/avatar: a JPEG data URL. */
export function setAvatar(api: ChatApi, dataUrl: string): Promise<void> {
  return postIgnoringAnswer(api, '/profile/avatar', { dataUrl });
}

/** POST /account/delete. */
export function deleteAccount(api: ChatApi): Promise<void> {
  return postIgnoringAnswer(api, '/account/delete');
}
