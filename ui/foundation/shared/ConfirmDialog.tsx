import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import { errorMessage } from '../chat/errorMessage';
import { Spinner } from './Spinner';

/** The UI's one confirmation dialog: a destructive button that runs the caller's action, and "Cancel". */
export function ConfirmDialog(props: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: string;
  text: string;
  confirmLabel?: string;
  onConfirm: () => Promise<unknown> | unknown;
}) {
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);

  function close(open: boolean) {
    if (open || running) return;
    setError(null);
    props.onOpenChange(false);
  }

  async function confirm() {
    setRunning(true);
    setError(null);
    try {
      await props.onConfirm();
      setRunning(false);
      props.onOpenChange(false);
    } catch (thrown) {
      setRunning(false);
      setError(errorMessage(thrown));
    }
  }

  return (
    <Dialog.Root open={props.open} onOpenChange={close}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-50 w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-card bg-white p-6 shadow-xl">
          <Dialog.Title className="text-lg font-bold">{props.title}</Dialog.Title>
          <Dialog.Description className="mt-2 text-sm text-neutral-600">
            {props.text}
          </Dialog.Description>
          {error && (
            <p role="alert" className="mt-4 text-sm text-danger-600">
              {error}
            </p>
          )}
          <div className="mt-6 flex justify-end gap-2">
            <button
              type="button"
              disabled={running}
              onClick={() => close(false)}
              className="rounded-xl px-4 py-2 text-sm font-semibold disabled:opacity-50"
            >
              Cancel
            </button>
            <button
              type="button"
              disabled={running}
              onClick={() => void confirm()}
              className="flex items-center gap-2 rounded-xl bg-danger-600 px-4 py-2 text-sm font-semibold text-white"
            >
              {running && <Spinner />}
              {props.confirmLabel ?? 'Confirm'}
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
