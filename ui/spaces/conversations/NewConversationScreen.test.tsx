import { screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ChatError } from '../../foundation/chat/ChatError';
import { aMember, fakeApi, renderInSpace } from '../common/testSpace';
import { NewConversationScreen } from './NewConversationScreen';

const members = [
  aMember('me', 'Me Myself', 'owner'),
  aMember('u2', 'Zoë Brandt', 'member'),
  aMember('u3', 'Ana Lima', 'admin', 'ana@lumen.io'),
];

describe('NewConversationScreen', () => {
  it('offers "Invite people" when nobody else is in the space, and the picker once someone is', async () => {
    const { asApi } = fakeApi();
    const { user, space, rerender } = renderInSpace(<NewConversationScreen api={asApi} />, {
      space: { members: [members[0]!] },
    });
    expect(space.refresh).toHaveBeenCalled();
    expect(screen.getByText('Nobody to message yet')).toBeInTheDocument();
    rerender({ members });
    expect(screen.getByLabelText('Find people')).toBeInTheDocument();
    rerender({ members: [members[0]!] });
    await user.click(screen.getByRole('button', { name: 'Invite people' }));
    expect(screen.getByTestId('where')).toHaveTextContent('/s/s1/people');
  });

  it('lists everyone else by name and filters without accents', async () => {
    const { asApi } = fakeApi();
    const { user } = renderInSpace(<NewConversationScreen api={asApi} />, { space: { members } });
    const rows = () =>
      screen.queryAllByRole('button', { name: /^Message / }).map((b) => b.ariaLabel);
    expect(rows()).toEqual(['Message Ana Lima', 'Message Zoë Brandt']);
    await user.type(screen.getByLabelText('Find people'), 'zoe');
    expect(rows()).toEqual(['Message Zoë Brandt']);
    await user.type(screen.getByLabelText('Find people'), ' nobody');
    expect(screen.getByText('Nobody matches that')).toBeInTheDocument();
  });

  it('shows a refusal, then opens the conversation in place and ignores a second press', async () => {
    const { api, asApi } = fakeApi();
    api.post.mockRejectedValueOnce(new ChatError(403, 'No conversations with guests.'));
    let answer: (value: unknown) => void = () => {};
    api.post.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const { user, space } = renderInSpace(<NewConversationScreen api={asApi} />, {
      space: { members },
    });
    await user.click(screen.getByRole('button', { name: 'Message Ana Lima' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('No conversations with guests.');
    await user.click(screen.getByRole('button', { name: 'Message Ana Lima' }));
    await user.click(screen.getByRole('button', { name: 'Message Zoë Brandt' }));
    expect(api.post).toHaveBeenCalledTimes(2);
    answer({ channel: { id: 'dm1' } });
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/s/s1/c/dm1'));
    expect(api.post).toHaveBeenLastCalledWith('/spaces/s1/dms', { userId: 'u3' });
    expect(space.refresh).toHaveBeenCalledTimes(2);
  });

  it('goes to "New channel" from the footer', async () => {
    const { asApi } = fakeApi();
    const { user } = renderInSpace(<NewConversationScreen api={asApi} />, { space: { members } });
    await user.click(screen.getByRole('button', { name: 'New private channel' }));
    expect(screen.getByTestId('where')).toHaveTextContent('/s/s1/new-channel');
  });
});
