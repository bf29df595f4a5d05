import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ToastHost } from './ToastHost';

// The toast library loads with the first toast host, which can take a while on a busy machine.
const loaded = { timeout: 10000 };

describe('ToastHost', () => {
  it('shows a flash toast from storage on mount and forgets it when closed', async () => {
    localStorage.setItem('bn-message', 'Your space was deleted.');
    localStorage.setItem('bn-message-category', 'success');
    render(<ToastHost />);
    expect(await screen.findByText('Your space was deleted.', {}, loaded)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Close' }));
    await vi.waitFor(() => expect(localStorage.getItem('bn-message')).toBeNull());
    expect(localStorage.getItem('bn-message-category')).toBeNull();
  });

  it('shows a flash toast raised later with the "hearthkit:toast" event', async () => {
    render(<ToastHost />);
    await screen.findByRole('region', {}, loaded);
    localStorage.setItem('bn-message', 'Update installed.');
    act(() => {
      window.dispatchEvent(new Event('hearthkit:toast'));
    });
    expect(await screen.findByText('Update installed.')).toBeInTheDocument();
  });
});
