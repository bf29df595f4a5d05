import { Clock } from 'lucide-react';
import { useState } from 'react';
import { ScheduleSheet } from './ScheduleSheet';

/** The composer's clock button, which opens the schedule sheet when the text can be scheduled. */
export function ScheduleButton(props: {
  available: boolean;
  uploadsListed: boolean;
  onChoose: (time: Date) => void;
}) {
  const [open, setOpen] = useState(false);
  const label = props.uploadsListed
    ? 'Schedule message (text only, remove attachments first)'
    : 'Schedule message';
  const enabled = props.available && !props.uploadsListed;
  return (
    <>
      <button
        type="button"
        aria-label={label}
        title={label}
        disabled={!enabled}
        onClick={() => setOpen(true)}
        className="rounded-lg p-1.5 text-neutral-700 hover:bg-neutral-100 focus-visible:outline-2 disabled:text-neutral-400 disabled:hover:bg-transparent"
      >
        <Clock size={18} />
      </button>
      {/* Built only while open: it formats a week of day labels, and the composer redraws often. */}
      {open && <ScheduleSheet open onOpenChange={setOpen} onChoose={props.onChoose} />}
    </>
  );
}
