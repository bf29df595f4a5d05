// Desktop notifications through the shell's notification service.
import { invoke } from './core';

/** The permission states the page's notification interface knows. */
export type PermissionState = 'default' | 'granted' | 'denied';

/** A notification's visible content. */
export interface NotificationOptions {
  title: string;
  body?: string;
}

/** Resolves whether notifications can be shown (a notification server answers). */
export function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>('plugin:notification|is_permission_granted');
}

/** Reads the current permission state. */
export function permissionState(): Promise<PermissionState> {
  return invoke<PermissionState>('plugin:notification|permission_state');
}

/** Asks for permission; resolves "granted" or another state. */
export function requestPermission(): Promise<PermissionState> {
  return invoke<PermissionState>('plugin:notification|request_permission');
}

/** Shows a notification with a title and an optional body. */
export async function sendNotification(options: NotificationOptions | string): Promise<void> {
  const content = typeof options === 'string' ? { title: options } : options;
  await invoke('plugin:notification|notify', { options: content });
}
