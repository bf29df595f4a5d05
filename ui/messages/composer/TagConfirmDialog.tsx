import * as Dialog from '@radix-ui/react-dialog';

/** The answer to the question whether to add mentioned people to a private channel. */
export type TagChoice = 'add' | 'without' | 'cancel';

/** Asks whether people mentioned outside a private channel should be added to it. */
export function TagConfirmDialog(props: {
  title: string;
  body: string;
  onChoose: (choice: TagChoice) => void;
}) {
  const button = 'rounded-xl px-4 py-2 text-sm font-semibold';
  return (
    <Dialog.Root open onOpenChange={(open) => !open && props.onChoose('cancel')}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-50 w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-card bg-white p-6 shadow-xl">
          <Dialog.Title className="text-lg font-bold">{props.title}</Dialog.Title>
          <Dialog.Description className="mt-2 text-sm text-neutral-600">
            {props.body}
          </Dialog.Description>
          <div className="mt-6 flex flex-wrap justify-end gap-2">
            <button type="button" className={button} onClick={() => props.onChoose('cancel')}>
              Cancel
            </button>
            <button
              type="button"
              className={`${button} border border-neutral-300`}
              onClick={() => props.onChoose('without')}
            >
              Send without adding
            </button>
            <button
              type="button"
              className={`${button} bg-neutral-900 text-white`}
              onClick={() => props.onChoose('add')}
            >
              Add and send
            </button>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
