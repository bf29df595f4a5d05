/** The kinds of toast, each with its own badge colour. */
export type ToastKind = 'info' | 'success' | 'warning' | 'error';

/** Whether `value` names a toast kind. */
export function isToastKind(value: unknown): value is ToastKind {
  return value === 'info' || value === 'success' || value === 'warning' || value === 'error';
}

/** Shows a transient toast at the top right of the window ("info" unless another kind is given). */
export function showToast(
  text: string,
  kind: ToastKind = 'info',
  options: { toastId?: string; onClose?: () => void } = {},
): void {
  // The library loads on first use, so screens that never toast don't carry it.
  void import('react-toastify').then(({ toast }) => toast(text, { type: kind, ...options }));
}
