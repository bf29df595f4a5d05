import { X } from 'lucide-react';
import { ThreadView } from './ThreadView';

/** A thread beside the channel timeline, with a header "Thread" and a close button. */
export function ThreadPanel(props: { messageId: string; onClose: () => void }) {
  return (
    <aside
      aria-label="Thread"
      className="flex w-[24rem] shrink-0 flex-col border-l border-neutral-200 bg-white"
    >
      <div className="flex items-center justify-between border-b border-neutral-200 px-4 py-3">
        <h2 className="font-bold">Thread</h2>
        <button
          type="button"
          aria-label="Close thread"
          onClick={props.onClose}
          className="rounded-lg p-1 hover:bg-neutral-100 focus-visible:outline-2 focus-visible:outline-sky-600"
        >
          <X size={18} />
        </button>
      </div>
      {/* Keyed by message: opening another thread starts a fresh one. */}
      <ThreadView key={props.messageId} messageId={props.messageId} />
    </aside>
  );
}
