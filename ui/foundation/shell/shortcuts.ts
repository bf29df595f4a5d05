/** What a handled key combination does. */
export type ShortcutAction =
  | { type: 'arm-overlay' }
  | { type: 'disarm-overlay' }
  | { type: 'focus-search' }
  | { type: 'select-search' }
  | { type: 'new-conversation' }
  | { type: 'new-channel' }
  | { type: 'collapse-sidebar' }
  | { type: 'expand-sidebar' }
  | { type: 'open-space'; index: number };

/** The parts of a key event the shortcuts read. */
export interface KeyInfo {
  key: string;
  code: string;
  metaKey: boolean;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  repeat: boolean;
  isComposing: boolean;
}

/** Whether the platform text names an Apple system, whose modifier is Command. */
export function isApplePlatform(platform: string): boolean {
  return /Mac|iPhone|iPad/.test(platform);
}

/** The modifier's key cap: "⌘" on Apple systems, "Ctrl" elsewhere. */
export function modifierCap(apple: boolean): string {
  return apple ? '⌘' : 'Ctrl';
}

/** What the focus holds, for the arrow shortcuts: they leave text being edited alone. */
export function focusBlocksArrows(element: Element | null): boolean {
  if (!element) return false;
  const editable = '[contenteditable]:not([contenteditable="false"])';
  if (element instanceof HTMLElement && (element.isContentEditable || element.closest(editable))) {
    return true;
  }
  if (element instanceof HTMLTextAreaElement) return element.value !== '';
  if (element instanceof HTMLInputElement) {
    const textual = ['text', 'search', 'email', 'url', 'tel', 'password', 'number', ''];
    return textual.includes(element.type) && element.value !== '';
  }
  return false;
}

/** The action for a key-down, or null when the shortcuts leave it alone. */
export function shortcutFor(
  event: KeyInfo,
  apple: boolean,
  arrowsBlocked: boolean,
): ShortcutAction | null {
  if (event.isComposing) return null;
  const plain = !event.shiftKey && !event.altKey;
  if (event.key === (apple ? 'Meta' : 'Control')) {
    if (!plain) return null;
    return event.repeat ? { type: 'disarm-overlay' } : { type: 'arm-overlay' };
  }
  if ((event.metaKey || event.ctrlKey) && plain && /^Digit[1-9]$/.test(event.code)) {
    return { type: 'open-space', index: Number(event.code.slice(5)) - 1 };
  }
  if (!(apple ? event.metaKey : event.ctrlKey)) return null;
  const key = event.key.toLowerCase();
  if (plain && key === 'f') return { type: 'focus-search' };
  if (plain && key === 'k') return { type: 'select-search' };
  if (!event.shiftKey && (event.code === 'KeyN' || key === 'n'))
    return { type: 'new-conversation' };
  if (!event.altKey && (key === '+' || key === '=')) return { type: 'new-channel' };
  if (plain && !arrowsBlocked && event.key === 'ArrowLeft') return { type: 'collapse-sidebar' };
  if (plain && !arrowsBlocked && event.key === 'ArrowRight') return { type: 'expand-sidebar' };
  return null;
}

/** The overlay's list: what each shortcut does and its key caps after the modifier. */
export const shortcutList: readonly { label: string; key: string }[] = [
  { label: 'Search', key: 'K' },
  { label: 'New message', key: 'N' },
  { label: 'New channel', key: '+' },
  { label: 'Hide the sidebar', key: '←' },
  { label: 'Open the sidebar', key: '→' },
];

/** How long the modifier must be held alone before the overlay shows. */
export const overlayDelayMs = 600;
