// Handing URLs and files to the desktop.
import { invoke } from './core';

/** Opens a URL ("http", "https", "mailto" or "tel") with the system's default handler. */
export async function openUrl(url: string | URL): Promise<void> {
  await invoke('plugin:opener|open_url', { url: String(url) });
}

/** Shows a file, given by its absolute path, selected in the file manager. */
export async function revealItemInDir(path: string): Promise<void> {
  await invoke('plugin:opener|reveal_item_in_dir', { path });
}
