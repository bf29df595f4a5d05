import { X } from 'lucide-react';
import type { ReactNode } from 'react';

/** The panel beside the timeline: 24rem wide, a title and a close button over its content. */
export function SidePanel(props: { title: string; onClose: () => void; children: ReactNode }) {
  return (
    <aside
      aria-label={props.title}
      className="flex w-[24rem] shrink-0 flex-col border-l border-neutral-200 bg-white"
    >
      <div className="flex min-h-14 items-center gap-2 border-b border-neutral-200 px-4">
        <h2 className="flex-1 text-base font-bold">{props.title}</h2>
        <button
          type="button"
          aria-label={`Close ${props.title.toLowerCase()}`}
          title={`Close ${props.title.toLowerCase()}`}
          onClick={props.onClose}
          className="rounded-md p-1 hover:bg-neutral-100 focus-visible:outline-2"
        >
          <X size={18} />
        </button>
      </div>
      <div className="flex min-h-0 flex-1 flex-col overflow-y-auto">{props.children}</div>
    </aside>
  );
}
