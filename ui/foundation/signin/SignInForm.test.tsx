import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { ProviderResult } from './providerResult';
import { SignInForm } from './SignInForm';
import type { SignInServices } from './signInServices';

function setup(overrides: Partial<SignInServices> = {}) {
  const auth = {
    signInWithPassword: vi.fn(async () => ({
      data: {},
      error: null as { message: string } | null,
    })),
    signUp: vi.fn(async () => ({
      data: { session: null },
      error: null as { message: string } | null,
    })),
  };
  const services = {
    auth: auth as unknown as SignInServices['auth'],
    providers: ['google'] as const,
    startProvider: vi.fn(async (): Promise<ProviderResult> => ({ kind: 'cancelled' })),
    resetPassword: vi.fn(async () => true),
    ...overrides,
  } satisfies SignInServices;
  render(<SignInForm services={services} />);
  return { auth, services, user: userEvent.setup() };
}

const field = (name: string | RegExp) => screen.getByLabelText(name, { selector: 'input' });
const button = (name: string | RegExp) => screen.getByRole('button', { name });

describe('SignInForm', () => {
  it('signs in with the trimmed e-mail and shows the backend refusal as typed', async () => {
    const { auth, user } = setup();
    auth.signInWithPassword.mockResolvedValueOnce({
      data: {},
      error: { message: 'Invalid login credentials' },
    });
    await user.type(field('Email'), '  ada@example.com ');
    await user.type(field('Password'), 'secret1{Enter}');
    expect(auth.signInWithPassword).toHaveBeenCalledWith({
      email: 'ada@example.com',
      password: 'secret1',
    });
    expect(await screen.findByRole('alert')).toHaveTextContent('Invalid login credentials');
  });

  it('creates an account with the full name and asks to confirm when no session comes back', async () => {
    const { auth, user } = setup();
    await user.click(button('New here? Create an account'));
    expect(screen.getByRole('heading')).toHaveTextContent('Create your account');
    expect(button('Create account')).toBeDisabled();
    await user.type(field('Full name'), ' Ada Lovelace ');
    await user.type(field('Email'), 'ada@example.com');
    await user.type(field('Password'), 'secret1');
    await user.click(button('Create account'));
    expect(auth.signUp).toHaveBeenCalledWith({
      email: 'ada@example.com',
      password: 'secret1',
      options: { data: { full_name: 'Ada Lovelace' } },
    });
    expect(await screen.findByRole('status')).toHaveTextContent(
      'Check your email to confirm your account, then sign in.',
    );
  });

  it.each([
    [
      true,
      'status',
      "If there's an account for that address, we've emailed it a link to choose a new password.",
    ],
    [false, 'alert', "Can't reach the server. Check your connection and try again."],
  ])('in reset mode with a response %s shows the %s text', async (answered, role, text) => {
    const { services, user } = setup({ resetPassword: vi.fn(async () => answered) });
    await user.click(button('Forgot password?'));
    expect(screen.queryByRole('button', { name: 'Continue with Google' })).toBeNull();
    expect(screen.queryByLabelText('Password')).toBeNull();
    await user.type(field('Email'), 'ada@example.com');
    await user.click(button('Send reset link'));
    expect(services.resetPassword).toHaveBeenCalledWith('ada@example.com');
    expect(await screen.findByRole(role)).toHaveTextContent(text);
    await user.click(button('Back to sign in'));
    expect(screen.queryByRole(role)).toBeNull();
    expect(field('Email')).toHaveValue('ada@example.com');
  });

  it('checks fields only after they lose focus, against the text as typed', async () => {
    const { user } = setup();
    await user.type(field('Email'), ' ada@example.com');
    expect(screen.queryByText('Please enter a valid email address')).toBeNull();
    await user.type(field('Password'), '123');
    expect(screen.getByText('Please enter a valid email address')).toBeInTheDocument();
    expect(field('Email')).toHaveAttribute('aria-invalid', 'true');
    await user.tab();
    expect(screen.getByText('Password must be at least 6 characters')).toBeInTheDocument();
    await user.type(field('Password'), '456');
    expect(button('Sign in')).toBeEnabled();
  });

  it('shows and hides the password with the eye button', async () => {
    const { user } = setup();
    await user.type(field('Password'), 'secret1');
    await user.click(button('Show password'));
    expect(field('Password')).toHaveAttribute('type', 'text');
    await user.click(button('Hide password'));
    expect(field('Password')).toHaveAttribute('type', 'password');
  });

  it('starts one provider sign-in for two quick presses and shows its error', async () => {
    let finish: (result: ProviderResult) => void = () => {};
    const startProvider = vi.fn(() => new Promise<ProviderResult>((resolve) => (finish = resolve)));
    const { user } = setup({ startProvider });
    await user.dblClick(button('Continue with Google'));
    expect(startProvider).toHaveBeenCalledTimes(1);
    expect(startProvider).toHaveBeenCalledWith('google', expect.any(AbortSignal));
    expect(screen.getByRole('status')).toHaveTextContent('Continue in your browser');
    finish({ kind: 'error', message: 'Sign-in with a provider needs the desktop app.' });
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Sign-in with a provider needs the desktop app.',
    );
    await waitFor(() => expect(screen.queryByText('Continue in your browser')).toBeNull());
    expect(button('Continue with Google')).toBeEnabled();
  });

  it('shows the sign-in continuing in the browser until cancelled, then is usable again', async () => {
    const startProvider = vi.fn(
      (_provider: string, signal?: AbortSignal) =>
        new Promise<ProviderResult>((resolve) =>
          signal?.addEventListener('abort', () => resolve({ kind: 'cancelled' })),
        ),
    );
    const { user } = setup({ startProvider });
    await user.click(button('Continue with Google'));
    expect(screen.getByRole('status')).toHaveTextContent(
      'Finish signing in with Google in the browser window that opened.',
    );
    expect(screen.queryByText('Loading...')).toBeNull();
    await user.click(button('Cancel sign-in'));
    expect(await screen.findByRole('button', { name: 'Continue with Google' })).toBeEnabled();
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('offers no provider buttons when none is configured', () => {
    setup({ providers: [] });
    expect(screen.queryByText('or')).toBeNull();
    expect(screen.queryByRole('button', { name: /Continue with/ })).toBeNull();
  });
});
