// Remembered window size, position and state.
import { invoke } from './core';

/** The kinds of window state, combinable as bits. */
export const StateFlags = {
  SIZE: 1,
  POSITION: 2,
  MAXIMIZED: 4,
  VISIBLE: 8,
  DECORATIONS: 16,
  FULLSCREEN: 32,
  ALL: 63,
} as const;

/** Saves the state of every window now. */
export async function saveWindowState(flags: number = StateFlags.ALL): Promise<void> {
  await invoke('plugin:window-state|save_window_state', { flags });
}

/** Restores a window to its remembered state. */
export async function restoreState(label: string, flags: number = StateFlags.ALL): Promise<void> {
  await invoke('plugin:window-state|restore_state', { label, flags });
}

/** The name of the state file in the application's data folder. */
export function filename(): Promise<string> {
  return invoke<string>('plugin:window-state|filename');
}
