import { toast } from 'react-toastify';

/** The kinds of toast, each with its own badge colour. */
export type ToastKind = 'info' | 'success' | 'warning' | 'error';

/** Whether `value` names a toast kind. */
export function isToastKind(value: unknown): value is ToastKind {
  return value === 'info' || value === 'success' || value === 'warning' || value === 'error';
}

/** Shows a transient toast at the top right of the window. */
export function showToast(text: string, kind: ToastKind = 'info', onClose?: () => void): void {
  toast(text, { type: kind, onClose });
}
