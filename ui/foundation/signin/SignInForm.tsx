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
import { primaryButton } from '../shared/buttonStyles';
import { ErrorBanner } from '../shared/ErrorBanner';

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
  // The provider whose page is open in the browser, and the way to stop waiting for it.
  const [waitingFor, setWaitingFor] = useState<ProviderId | null>(null);
  const cancelProvider = useRef<AbortController | null>(null);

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
    if (running.current) return;
    const cancel = new AbortController();
    cancelProvider.current = cancel;
    setWaitingFor(provider);
    void run(async () => {
      try {
        const result = await services.startProvider(provider, cancel.signal);
        if (result.kind === 'error' && !cancel.signal.aborted) setError(result.message);
      } finally {
        cancelProvider.current = null;
        setWaitingFor(null);
      }
    });
  }

  return (
    <form noValidate onSubmit={submit} className="flex flex-col gap-4">
      <div className="mb-2">
        <h1 className="text-2xl font-bold text-neutral-900">{texts.title}</h1>
        <p className="mt-1 text-sm text-neutral-600">{texts.subtitle}</p>
      </div>

      {waitingFor && (
        <div
          role="status"
          className="flex flex-col gap-3 rounded-xl border border-brand-200 bg-brand-50 px-4 py-3 text-sm"
        >
          <div className="flex items-center gap-2 font-semibold text-brand-800">
            <Spinner /> Continue in your browser
          </div>
          <p className="text-neutral-700">
            Finish signing in with {providerNames[waitingFor]} in the browser window that opened.
            You&apos;ll come back here when you&apos;re done.
          </p>
          <button
            type="button"
            onClick={() => cancelProvider.current?.abort()}
            className="self-start rounded-xl border border-neutral-300 bg-white px-3 py-1.5 font-semibold hover:bg-neutral-50"
          >
            Cancel sign-in
          </button>
        </div>
      )}

      {mode !== 'reset' && services.providers.length > 0 && !waitingFor && (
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

      {error && <ErrorBanner message={error} />}
      {notice && (
        <p role="status" className="text-sm text-brand-700">
          {notice}
        </p>
      )}

      <button
        type="submit"
        disabled={!valid || busy}
        className={`flex w-full items-center justify-center gap-2 py-2.5 ${primaryButton}`}
      >
        {busy && !waitingFor ? (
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
