// The current window's launcher badge.
import { invoke } from './core';

/** Shows `count` on the launcher entry; undefined, null or 0 clears it. */
export async function setBadgeCount(count?: number | null): Promise<void> {
  await invoke('plugin:window|set_badge_count', { value: count && count > 0 ? count : null });
}
