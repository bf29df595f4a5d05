import type { ChatApi } from '../chat/ChatApi';
import { openDm } from '../chat/endpoints/spaces';

/**
 * Opens the direct conversation with `userId` (the service hands back an existing one when there
 * is one), waits for the space's reload so the sidebar lists it, and yields its channel id. A
 * failed call is the caller's to show; the reload keeps its own errors.
 */
export async function openDirectConversation(
  api: Pick<ChatApi, 'get' | 'post'>,
  spaceId: string,
  userId: string,
  refresh: () => Promise<void>,
): Promise<string> {
  // The endpoint module only ever calls get and post.
  const channelId = await openDm(api as ChatApi, spaceId, userId);
  await refresh();
  return channelId;
}
