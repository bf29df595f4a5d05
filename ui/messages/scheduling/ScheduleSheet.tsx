import * as Dialog from '@radix-ui/react-dialog';
import { useEffect, useState } from 'react';
import { daySlots, fullTimeLabel, presets, scheduleDays, timePart } from './scheduleTimes';

/** The time now, ticking while the sheet is open so that slots under a minute away drop out. */
function useTickingNow(running: boolean): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    if (!running) return undefined;
    const tick = () => setNow(new Date());
    const timer = window.setInterval(tick, 15_000);
    const first = window.setTimeout(tick, 0);
    return () => {
      window.clearInterval(timer);
      window.clearTimeout(first);
    };
  }, [running]);
  return now;
}

const choiceClass =
  'rounded-lg border px-3 py-2 text-sm focus-visible:outline-2 aria-pressed:border-neutral-900 aria-pressed:bg-neutral-900 aria-pressed:text-white';

/** The dialog "Schedule message": presets, or a day and a half-hour slot of the next week. */
export function ScheduleSheet(props: {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onChoose: (time: Date) => void;
}) {
  const [custom, setCustom] = useState(false);
  const [dayIndex, setDayIndex] = useState(0);
  const [slot, setSlot] = useState<number | null>(null);
  const now = useTickingNow(props.open);

  function close(open: boolean) {
    if (open) return;
    setCustom(false);
    setDayIndex(0);
    setSlot(null);
    props.onOpenChange(false);
  }
  function choose(time: Date) {
    close(false);
    props.onChoose(time);
  }

  const days = scheduleDays(now);
  const day = days[dayIndex] ?? days[0]!;
  const slots = daySlots(day.day, now);
  // A chosen slot stays chosen only while it is still offered.
  const chosen = slots.find((candidate) => candidate.getTime() === slot) ?? null;

  return (
    <Dialog.Root open={props.open} onOpenChange={close}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content className="fixed top-1/2 left-1/2 z-50 flex max-h-[85vh] w-[min(30rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 flex-col rounded-card bg-white p-6 shadow-xl">
          <Dialog.Title className="text-lg font-bold">Schedule message</Dialog.Title>
          <Dialog.Description className="sr-only">
            Choose when the message is sent.
          </Dialog.Description>
          {!custom ? (
            <div className="mt-4 flex flex-col gap-2">
              {presets(now).map((preset) => (
                <button
                  key={preset.label}
                  type="button"
                  onClick={() => choose(preset.time)}
                  className="rounded-lg border border-neutral-300 px-3 py-2 text-left text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2"
                >
                  {preset.label}
                </button>
              ))}
              <button
                type="button"
                onClick={() => setCustom(true)}
                className="rounded-lg px-3 py-2 text-left text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2"
              >
                Custom time…
              </button>
            </div>
          ) : (
            <div className="mt-4 flex min-h-0 flex-col gap-3">
              <div role="group" aria-label="Day" className="flex flex-wrap gap-1.5">
                {days.map((entry, index) => (
                  <button
                    key={entry.day.getTime()}
                    type="button"
                    aria-pressed={index === dayIndex}
                    onClick={() => setDayIndex(index)}
                    className={choiceClass}
                  >
                    {entry.label}
                  </button>
                ))}
              </div>
              {slots.length === 0 ? (
                <p className="text-sm text-neutral-600">No times left today. Pick another day.</p>
              ) : (
                <div
                  role="group"
                  aria-label="Time"
                  className="grid max-h-56 grid-cols-4 gap-1.5 overflow-y-auto p-0.5"
                >
                  {slots.map((candidate) => (
                    <button
                      key={candidate.getTime()}
                      type="button"
                      aria-pressed={candidate.getTime() === chosen?.getTime()}
                      onClick={() => setSlot(candidate.getTime())}
                      className={choiceClass}
                    >
                      {timePart(candidate)}
                    </button>
                  ))}
                </div>
              )}
              <div className="flex justify-between gap-2">
                <button
                  type="button"
                  onClick={() => setCustom(false)}
                  className="rounded-xl px-4 py-2 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2"
                >
                  Back
                </button>
                <button
                  type="button"
                  disabled={!chosen}
                  onClick={() => chosen && choose(chosen)}
                  className="rounded-xl bg-neutral-900 px-4 py-2 text-sm font-semibold text-white focus-visible:outline-2 disabled:bg-neutral-300"
                >
                  {chosen ? `Schedule for ${fullTimeLabel(chosen, now)}` : 'Pick a time'}
                </button>
              </div>
            </div>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
