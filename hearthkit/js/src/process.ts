// The application process.
import { invoke } from './core';

/** Ends the application and starts the installed executable again. */
export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart');
}
