// What the page may ask of its own window: reads, toggling maximisation and the launcher badge.
import { invokeService } from './core';

/** A size in physical pixels. */
export interface PhysicalSize {
  width: number;
  height: number;
}

/** A position in physical pixels. */
export interface PhysicalPosition {
  x: number;
  y: number;
}

/** One display. */
export interface Monitor {
  name: string;
  position: PhysicalPosition;
  size: PhysicalSize;
  scale_factor: number;
}

const read =
  <T>(operation: string) =>
  () =>
    invokeService<T>('window', operation);

/** The page's own window, as the window service exposes it. */
export const currentWindow = {
  /** The window's title. */
  title: read<string>('title'),
  /** The size of the window's content. */
  innerSize: read<PhysicalSize>('inner_size'),
  /** The size including the frame. */
  outerSize: read<PhysicalSize>('outer_size'),
  /** The position of the window's content on the screen. */
  innerPosition: read<PhysicalPosition>('inner_position'),
  /** The position of the frame on the screen. */
  outerPosition: read<PhysicalPosition>('outer_position'),
  /** Physical pixels per logical pixel. */
  scaleFactor: read<number>('scale_factor'),
  /** Whether the window is maximised. */
  isMaximized: read<boolean>('is_maximized'),
  /** Whether the window is minimised. */
  isMinimized: read<boolean>('is_minimized'),
  /** Whether the window fills the screen. */
  isFullscreen: read<boolean>('is_fullscreen'),
  /** Whether the window has the keyboard focus. */
  isFocused: read<boolean>('is_focused'),
  /** Whether the window is shown. */
  isVisible: read<boolean>('is_visible'),
  /** "light" or "dark", or null when unknown. */
  theme: read<'light' | 'dark' | null>('theme'),
  /** The display holding the window, or null. */
  currentMonitor: read<Monitor | null>('current_monitor'),
  /** Every display. */
  availableMonitors: read<Monitor[]>('available_monitors'),
  /** Maximises the window, or restores it. */
  toggleMaximize: read<void>('internal_toggle_maximize'),
  /** Shows `count` on the launcher entry; no count (or 0) clears it. */
  setBadgeCount: (count?: number) =>
    invokeService<void>('window', 'set_badge_count', { value: count && count > 0 ? count : null }),
};

/** Shows `count` on the launcher entry; no count (or 0) clears it. */
export const setBadgeCount = currentWindow.setBadgeCount;
