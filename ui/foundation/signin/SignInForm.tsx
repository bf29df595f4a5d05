import { useRef, useState, type FormEvent } from 'react';
import { errorMessage } from '../chat/errorMessage';
import { Spinner } from '../shared/Spinner';
import {
  emailProblem,
  formIsValid,
  modeTexts,
  passwordProblem,
  type SignInFields,
  type SignInMode,
} from './formRules';
import { PasswordField } from './PasswordField';
import { ProviderMark } from './ProviderMark';
import { providerNames, type ProviderId } from './providers';
import type { SignInServices } from './signInServices';

const resetNotice =
  "If there's an account for that address, we've emailed it a link to choose a new password.";
const confirmNotice = 'Check your email to confirm your account, then sign in.';
const unreachable = "Can't reach the server. Check your connection and try again.";

const inputClass =
  'rounded-xl border border-neutral-300 px-3 py-2.5 font-normal outline-none focus:border-brand-500';

/** The one form that signs in, creates an account or asks for a password-reset e-mail. */
export function SignInForm({ services }: { services: SignInServices }) {
  const [mode, setMode] = useState<SignInMode>('sign-in');
  const [fields, setFields] = useState<SignInFields>({ fullName: '', email: '', password: '' });
  const [blurred, setBlurred] = useState({ email: false, password: false });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  // State updates land after the render, so a ref stops a second press from starting a second run.
  const running = useRef(false);

  const texts = modeTexts[mode];
  const valid = formIsValid(mode, fields);
  const emailMessage = blurred.email ? emailProblem(fields.email) : null;
  const passwordMessage = blurred.password ? passwordProblem(fields.password) : null;
  const set = (name: keyof SignInFields) => (value: string) =>
    setFields((current) => ({ ...current, [name]: value }));

  function switchTo(next: SignInMode) {
    setMode(next);
    setError(null);
    setNotice(null);
  }

  async function run(action: () => Promise<void>) {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError(null);
    setNotice(null);
    try {
      await action();
    } catch (thrown) {
      setError(errorMessage(thrown));
    } finally {
      running.current = false;
      setBusy(false);
    }
  }

  async function submitAction() {
    const email = fields.email.trim();
    if (mode === 'sign-in') {
      const { error: refused } = await services.auth.signInWithPassword({
        email,
        password: fields.password,
      });
      if (refused) setError(errorMessage(refused));
    } else if (mode === 'sign-up') {
      const { data, error: refused } = await services.auth.signUp({
        email,
        password: fields.password,
        options: { data: { full_name: fields.fullName.trim() } },
      });
      if (refused) setError(errorMessage(refused));
      else if (!data.session) setNotice(confirmNotice);
    } else if (await services.resetPassword(email)) {
      setNotice(resetNotice);
    } else {
      setError(unreachable);
    }
  }

  function submit(event: FormEvent) {
    event.preventDefault();
    if (!valid || busy) return;
    void run(submitAction);
  }

  function startProvider(provider: ProviderId) {
    void run(async () => {
      const result = await services.startProvider(provider);
      if (result.kind === 'error') setError(result.message);
    });
  }

  return (
    <form noValidate onSubmit={submit} className="flex flex-col gap-4">
      <div className="mb-2">
        <h1 className="text-2xl font-bold text-neutral-900">{texts.title}</h1>
        <p className="mt-1 text-sm text-neutral-600">{texts.subtitle}</p>
      </div>

      {mode !== 'reset' && services.providers.length > 0 && (
        <>
          {services.providers.map((provider) => (
            <button
              key={provider}
              type="button"
              onClick={() => startProvider(provider)}
              className="flex w-full items-center justify-center gap-2 rounded-xl border border-neutral-300 px-4 py-2.5 text-sm font-semibold hover:bg-neutral-50"
            >
              <ProviderMark provider={provider} />
              Continue with {providerNames[provider]}
            </button>
          ))}
          <div className="flex items-center gap-3 text-xs text-neutral-500">
            <span className="h-px flex-1 bg-neutral-200" />
            or
            <span className="h-px flex-1 bg-neutral-200" />
          </div>
        </>
      )}

      {mode === 'sign-up' && (
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          Full name
          <input
            name="fullName"
            required
            autoComplete="name"
            value={fields.fullName}
            onChange={(event) => set('fullName')(event.target.value)}
            className={inputClass}
          />
        </label>
      )}

      <div className="flex flex-col gap-1.5 text-sm font-medium">
        <label htmlFor="signin-email">Email</label>
        <input
          id="signin-email"
          // A text input keeps surrounding spaces as typed, which the field's own check relies on.
          type="text"
          inputMode="email"
          name="email"
          required
          autoComplete="email"
          autoCapitalize="none"
          autoCorrect="off"
          spellCheck={false}
          value={fields.email}
          aria-invalid={emailMessage ? true : undefined}
          aria-describedby={emailMessage ? 'email-problem' : undefined}
          onChange={(event) => set('email')(event.target.value)}
          onBlur={() => setBlurred((current) => ({ ...current, email: true }))}
          className={inputClass}
        />
        {emailMessage && (
          <span id="email-problem" className="text-xs font-normal text-danger-600">
            {emailMessage}
          </span>
        )}
      </div>

      {mode !== 'reset' && (
        <PasswordField
          value={fields.password}
          onChange={set('password')}
          onBlur={() => setBlurred((current) => ({ ...current, password: true }))}
          autoComplete={mode === 'sign-up' ? 'new-password' : 'current-password'}
          problem={passwordMessage}
        />
      )}

      {mode === 'sign-in' && (
        <button
          type="button"
          onClick={() => switchTo('reset')}
          className="self-end text-sm font-medium text-brand-600 hover:underline"
        >
          Forgot password?
        </button>
      )}

      {error && (
        <p
          role="alert"
          className="rounded-xl border border-danger-200 bg-danger-50 px-3 py-2 text-sm text-danger-700"
        >
          {error}
        </p>
      )}
      {notice && (
        <p role="status" className="text-sm text-brand-700">
          {notice}
        </p>
      )}

      <button
        type="submit"
        disabled={!valid || busy}
        className="flex w-full items-center justify-center gap-2 rounded-xl bg-brand-600 px-4 py-2.5 text-sm font-semibold text-white disabled:opacity-50"
      >
        {busy ? (
          <>
            <Spinner /> Loading...
          </>
        ) : (
          texts.submit
        )}
      </button>

      <button
        type="button"
        onClick={() => switchTo(texts.switchTo)}
        className="text-sm font-medium text-brand-600 hover:underline"
      >
        {texts.switchLabel}
      </button>
    </form>
  );
}
