import * as Dialog from '@radix-ui/react-dialog';
import { Clock } from 'lucide-react';
import { useState } from 'react';
import type { ScheduledMessage } from '../../foundation/chat/records';
import { isSaving, scheduledBarText } from './scheduledList';
import { fullTimeLabel } from './scheduleTimes';

const label = (sendAt: string) => fullTimeLabel(new Date(sendAt), new Date());

/** The line above the composer that counts its scheduled messages and opens their list. */
export function ScheduledBar(props: {
  scheduled: ScheduledMessage[];
  onEdit: (entry: ScheduledMessage) => void;
  onDelete: (entry: ScheduledMessage) => void;
}) {
  const [open, setOpen] = useState(false);
  if (props.scheduled.length === 0) return null;
  const text = scheduledBarText(props.scheduled, label);
  const failed = props.scheduled.some((entry) => entry.failed_reason !== null);
  return (
    <>
      <button
        type="button"
        aria-label={`${text}. Show scheduled messages`}
        onClick={() => setOpen(true)}
        className={`mb-1 flex items-center gap-2 rounded-md px-1 text-left text-xs hover:underline focus-visible:outline-2 ${
          failed ? 'text-danger-600' : 'text-neutral-700'
        }`}
      >
        <Clock size={14} aria-hidden />
        {text}
      </button>
      <Dialog.Root open={open} onOpenChange={setOpen}>
        <Dialog.Portal>
          <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
          <Dialog.Content className="fixed top-1/2 left-1/2 z-50 flex max-h-[85vh] w-[min(30rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 flex-col rounded-card bg-white p-6 shadow-xl">
            <Dialog.Title className="text-lg font-bold">Scheduled messages</Dialog.Title>
            <Dialog.Description className="sr-only">
              Messages waiting to be sent here.
            </Dialog.Description>
            <ul className="mt-4 flex min-h-0 flex-col gap-2 overflow-y-auto">
              {props.scheduled.map((entry) => (
                <li key={entry.id} className="rounded-lg border border-neutral-200 px-3 py-2">
                  <p className="text-xs font-semibold text-neutral-700">{label(entry.send_at)}</p>
                  <p className="line-clamp-3 text-sm whitespace-pre-wrap">{entry.body}</p>
                  {entry.failed_reason !== null && (
                    <p role="alert" className="mt-1 text-sm text-danger-600">
                      {`Not sent. ${entry.failed_reason}`}
                    </p>
                  )}
                  {isSaving(entry) ? (
                    <p className="mt-1 text-xs text-neutral-600">Saving…</p>
                  ) : (
                    <div className="mt-1 flex gap-2">
                      <button
                        type="button"
                        aria-label="Edit scheduled message"
                        onClick={() => {
                          setOpen(false);
                          props.onEdit(entry);
                        }}
                        className="rounded-md px-2 py-1 text-xs font-semibold hover:bg-neutral-100 focus-visible:outline-2"
                      >
                        Edit
                      </button>
                      <button
                        type="button"
                        aria-label="Delete scheduled message"
                        onClick={() => props.onDelete(entry)}
                        className="rounded-md px-2 py-1 text-xs font-semibold text-danger-600 hover:bg-red-50 focus-visible:outline-2"
                      >
                        Delete
                      </button>
                    </div>
                  )}
                </li>
              ))}
            </ul>
            <Dialog.Close className="mt-4 self-end rounded-xl px-4 py-2 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2">
              Close
            </Dialog.Close>
          </Dialog.Content>
        </Dialog.Portal>
      </Dialog.Root>
    </>
  );
}
