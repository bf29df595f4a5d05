import type { ReactNode } from 'react';

/**
 * One line of the preferences: its label and hint on the left, its control on the right. The
 * placeholder shown while loading uses the same line, so both take exactly the same height.
 */
export function PreferenceRow(props: {
  label: string;
  hint?: string;
  labelId?: string;
  control: ReactNode;
}) {
  return (
    <div className="flex items-start justify-between gap-4">
      <div>
        <p id={props.labelId} className="text-sm font-semibold">
          {props.label}
        </p>
        {props.hint && <p className="text-xs text-neutral-600">{props.hint}</p>}
      </div>
      {props.control}
    </div>
  );
}
