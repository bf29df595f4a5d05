/** The form's three modes. */
export type SignInMode = 'sign-in' | 'sign-up' | 'reset';

/** What the form holds as typed. */
export interface SignInFields {
  fullName: string;
  email: string;
  password: string;
}

/** Shortest accepted password. */
export const minPasswordLength = 6;

const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** Whether `text` has the shape of an e-mail address. */
export function isEmail(text: string): boolean {
  return emailPattern.test(text);
}

/** The e-mail field's own message for its text as typed, or null. */
export function emailProblem(typed: string): string | null {
  return typed !== '' && !isEmail(typed) ? 'Please enter a valid email address' : null;
}

/** The password field's own message, or null. */
export function passwordProblem(typed: string): string | null {
  return typed !== '' && typed.length < minPasswordLength
    ? `Password must be at least ${minPasswordLength} characters`
    : null;
}

/** Whether the form may be sent in `mode`. */
export function formIsValid(mode: SignInMode, fields: SignInFields): boolean {
  if (!isEmail(fields.email.trim())) return false;
  if (mode !== 'reset' && fields.password.length < minPasswordLength) return false;
  return mode !== 'sign-up' || fields.fullName.trim() !== '';
}

/** Titles and button labels of each mode. */
export const modeTexts: Record<
  SignInMode,
  { title: string; subtitle: string; submit: string; switchLabel: string; switchTo: SignInMode }
> = {
  'sign-in': {
    title: 'Welcome back',
    subtitle: 'Sign in to your team.',
    submit: 'Sign in',
    switchLabel: 'New here? Create an account',
    switchTo: 'sign-up',
  },
  'sign-up': {
    title: 'Create your account',
    subtitle: 'It only takes a moment.',
    submit: 'Create account',
    switchLabel: 'Already have an account? Sign in',
    switchTo: 'sign-in',
  },
  reset: {
    title: 'Reset your password',
    subtitle: "We'll email you a link to choose a new one.",
    submit: 'Send reset link',
    switchLabel: 'Back to sign in',
    switchTo: 'sign-in',
  },
};
