import * as Dialog from '@radix-ui/react-dialog';
import { useState } from 'react';
import { canUseDates, dateFieldsAlert, datePresets, type SearchDateChoice } from './searchDates';

/** The "When" sheet: the date presets, applied at once, and a custom range of two days. */
export function DateSheet(props: {
  open: boolean;
  onClose: () => void;
  choice: SearchDateChoice;
  onChoose: (choice: SearchDateChoice) => void;
}) {
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const [wasOpen, setWasOpen] = useState(false);
  // Whenever the sheet opens, its fields take the current choice's dates.
  if (props.open !== wasOpen) {
    setWasOpen(props.open);
    if (props.open) {
      setFrom(props.choice.preset === 'custom' ? (props.choice.from ?? '') : '');
      setTo(props.choice.preset === 'custom' ? (props.choice.to ?? '') : '');
    }
  }
  const alert = dateFieldsAlert(from, to);

  function apply(choice: SearchDateChoice) {
    props.onChoose(choice);
    props.onClose();
  }

  function useDates() {
    const [a, b] = [from.trim(), to.trim()];
    apply({ preset: 'custom', ...(a && { from: a }), ...(b && { to: b }) });
  }

  const field = (label: string, value: string, set: (v: string) => void) => (
    <label className="flex flex-1 flex-col gap-1 text-sm font-semibold">
      {label}
      <input
        type="text"
        inputMode="numeric"
        placeholder="YYYY-MM-DD"
        autoCapitalize="none"
        autoCorrect="off"
        spellCheck={false}
        maxLength={10}
        value={value}
        onChange={(event) => set(event.target.value)}
        className="h-9 rounded-lg border border-neutral-300 px-3 font-normal focus:border-brand-500 focus:outline-none focus-visible:ring-2 focus-visible:ring-brand-200"
      />
    </label>
  );

  return (
    <Dialog.Root open={props.open} onOpenChange={(open) => !open && props.onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          aria-describedby={undefined}
          className="fixed top-1/2 left-1/2 z-50 w-[min(26rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 rounded-card bg-white p-5 shadow-xl"
        >
          <Dialog.Title className="text-lg font-bold">When</Dialog.Title>
          <div role="radiogroup" aria-label="When" className="mt-3 flex flex-col">
            {datePresets.map(({ preset, label }) => {
              const on = props.choice.preset === preset;
              return (
                <button
                  key={preset}
                  type="button"
                  role="radio"
                  aria-checked={on}
                  onClick={() => apply({ preset })}
                  className="flex items-center gap-3 rounded-lg px-2 py-2 text-left text-sm hover:bg-neutral-100 focus-visible:bg-neutral-100 focus-visible:outline-2 focus-visible:outline-brand-400"
                >
                  <span
                    aria-hidden
                    className={`size-4 rounded-full border-2 ${on ? 'border-brand-600 bg-brand-600 ring-2 ring-white ring-inset' : 'border-neutral-400'}`}
                  />
                  {label}
                </button>
              );
            })}
          </div>
          <div className="mt-4 flex gap-3">
            {field('From', from, setFrom)}
            {field('To', to, setTo)}
          </div>
          {alert && (
            <p role="alert" className="mt-2 text-sm text-danger-700">
              {alert}
            </p>
          )}
          <button
            type="button"
            disabled={!canUseDates(from, to)}
            onClick={useDates}
            className="mt-4 rounded-xl border border-neutral-300 px-4 py-2 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-400 disabled:cursor-not-allowed disabled:opacity-50"
          >
            Use these dates
          </button>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
