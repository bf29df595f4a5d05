import type { ReactNode } from 'react';

/** One choice of a suggestion list. */
export interface SuggestionItem {
  key: string;
  /** The accessible label, such as "Mention Ana Lima". */
  label: string;
  content: ReactNode;
}

/** A list of suggestions above the field; the active one is marked, a press picks one. */
export function SuggestionList(props: {
  title: string;
  items: readonly SuggestionItem[];
  activeIndex: number;
  onPick: (index: number) => void;
}) {
  return (
    <ul
      role="listbox"
      aria-label={props.title}
      className="mb-1 overflow-hidden rounded-xl border border-neutral-200 bg-white py-1 shadow-sm"
    >
      {props.items.map((item, index) => (
        <li
          key={item.key}
          role="option"
          aria-label={item.label}
          aria-selected={index === props.activeIndex}
          // Pressing must not take the focus away from the field.
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => props.onPick(index)}
          className={`flex cursor-pointer items-center gap-2 px-3 py-1.5 text-sm ${
            index === props.activeIndex ? 'bg-neutral-100' : ''
          }`}
        >
          {item.content}
        </li>
      ))}
    </ul>
  );
}
