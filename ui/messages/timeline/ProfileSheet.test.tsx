import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ProfileSheet } from './ProfileSheet';
import { aMember, spaceWrapper } from './testSpace';

const members = [aMember('me', 'Me Myself', 'owner'), aMember('u2', 'Ana Lima', 'admin')];

describe('ProfileSheet', () => {
  it.each([
    ['a member', 'u2', 'Ana Lima', 'Admin', true],
    ['oneself', 'me', 'Me Myself (you)', 'Owner', false],
    ['a former member', 'gone', 'Old Name', 'No longer in this space', false],
  ])('shows %s', (_, userId, title, tag, canMessage) => {
    const { wrapper } = spaceWrapper({ members });
    render(<ProfileSheet userId={userId} selfId="me" fallbackName="Old Name" onClose={vi.fn()} />, {
      wrapper,
    });
    expect(screen.getByRole('dialog', { name: title })).toHaveTextContent(tag);
    expect(screen.queryByRole('button', { name: 'Message' }) !== null).toBe(canMessage);
  });

  it('opens the conversation and closes, or shows the error and stays', async () => {
    const refresh = vi.fn(async () => undefined);
    const { wrapper, services } = spaceWrapper({ members, space: { refresh } });
    services.chat.post.mockRejectedValueOnce(new Error('No conversations with guests.'));
    services.chat.post.mockResolvedValueOnce({ channel: { id: 'dm1' } });
    const onClose = vi.fn();
    render(<ProfileSheet userId="u2" selfId="me" fallbackName="x" onClose={onClose} />, {
      wrapper,
    });
    await userEvent.click(screen.getByRole('button', { name: 'Message' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('No conversations with guests.');
    expect(onClose).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: 'Message' }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(services.chat.post).toHaveBeenLastCalledWith('/spaces/s1/dms', { userId: 'u2' });
    expect(refresh).toHaveBeenCalled();
  });
});
