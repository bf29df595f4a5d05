import * as Dialog from '@radix-ui/react-dialog';
import { Check } from 'lucide-react';
import { useState } from 'react';
import { filterOptions, type PickerOption } from './pickerOptions';

/** A modal list of options to choose one from, with a search field and a button that clears the choice. */
export function OptionPicker(props: {
  open: boolean;
  onClose: () => void;
  title: string;
  searchLabel: string;
  clearLabel: string;
  options: readonly PickerOption[];
  chosen: string | null;
  onChoose: (id: string | null) => void;
}) {
  const [text, setText] = useState('');
  const shown = filterOptions(props.options, text);

  function choose(id: string | null) {
    setText('');
    props.onChoose(id);
    props.onClose();
  }

  return (
    <Dialog.Root open={props.open} onOpenChange={(open) => !open && props.onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/40" />
        <Dialog.Content
          aria-describedby={undefined}
          className="fixed top-1/2 left-1/2 z-50 flex max-h-[min(32rem,calc(100vh-4rem))] w-[min(26rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 flex-col rounded-card bg-white p-5 shadow-xl"
        >
          <Dialog.Title className="text-lg font-bold">{props.title}</Dialog.Title>
          <input
            type="search"
            aria-label={props.searchLabel}
            placeholder={props.searchLabel}
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            value={text}
            onChange={(event) => setText(event.target.value)}
            className="mt-3 h-9 rounded-lg border border-neutral-300 px-3 text-sm focus:border-brand-500 focus:outline-none focus-visible:ring-2 focus-visible:ring-brand-200"
          />
          <div
            role="radiogroup"
            aria-label={props.title}
            className="mt-3 min-h-0 flex-1 overflow-y-auto"
          >
            {shown.length === 0 && (
              <p className="px-2 py-4 text-center text-sm text-neutral-500">Nothing matches that</p>
            )}
            {shown.map((option) => {
              const on = option.id === props.chosen;
              return (
                <button
                  key={option.id}
                  type="button"
                  role="radio"
                  aria-checked={on}
                  onClick={() => choose(option.id)}
                  className="flex w-full items-center gap-3 rounded-lg px-2 py-2 text-left text-sm hover:bg-neutral-100 focus-visible:bg-neutral-100 focus-visible:outline-2 focus-visible:outline-brand-400"
                >
                  <span className="min-w-0 flex-1">
                    <span className="block truncate font-medium">{option.label}</span>
                    {option.hint && (
                      <span className="block truncate text-xs text-neutral-500">{option.hint}</span>
                    )}
                  </span>
                  <Check size={16} aria-hidden className={on ? 'text-brand-600' : 'invisible'} />
                </button>
              );
            })}
          </div>
          <button
            type="button"
            onClick={() => choose(null)}
            className="mt-4 self-start rounded-xl border border-neutral-300 px-4 py-2 text-sm font-semibold hover:bg-neutral-50 focus-visible:outline-2 focus-visible:outline-brand-400"
          >
            {props.clearLabel}
          </button>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
