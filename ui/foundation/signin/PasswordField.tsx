import { Eye, EyeOff } from 'lucide-react';
import { useState } from 'react';

/** The password input with its show/hide eye button (skipped by Tab). */
export function PasswordField(props: {
  value: string;
  onChange: (value: string) => void;
  onBlur: () => void;
  autoComplete: string;
  problem: string | null;
}) {
  const [visible, setVisible] = useState(false);
  return (
    <div className="flex flex-col gap-1.5 text-sm font-medium">
      <label htmlFor="signin-password">Password</label>
      <span className="relative flex">
        <input
          id="signin-password"
          type={visible ? 'text' : 'password'}
          name="password"
          required
          value={props.value}
          autoComplete={props.autoComplete}
          aria-invalid={props.problem ? true : undefined}
          aria-describedby={props.problem ? 'password-problem' : undefined}
          onChange={(event) => props.onChange(event.target.value)}
          onBlur={props.onBlur}
          className="w-full rounded-xl border border-neutral-300 px-3 py-2.5 pr-11 font-normal outline-none focus:border-brand-500"
        />
        <button
          type="button"
          tabIndex={-1}
          aria-label={visible ? 'Hide password' : 'Show password'}
          onClick={() => setVisible((shown) => !shown)}
          className="absolute inset-y-0 right-0 flex w-10 items-center justify-center text-neutral-500"
        >
          {visible ? <EyeOff size={18} /> : <Eye size={18} />}
        </button>
      </span>
      {props.problem && (
        <span id="password-problem" className="text-xs font-normal text-danger-600">
          {props.problem}
        </span>
      )}
    </div>
  );
}
