import { screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ChatError } from '../../foundation/chat/ChatError';
import type { Hub } from '../../foundation/space/types';
import { fakeApi, renderInSpace } from '../common/testSpace';
import { NewChannelScreen } from './NewChannelScreen';

const hubs: Hub[] = [
  { id: 'h1', name: 'Lobby', visibility: 'public', description: null, created_by: 'me' },
  { id: 'h2', name: 'Design', visibility: 'private', description: null, created_by: 'me' },
];

describe('NewChannelScreen', () => {
  it('normalises the name as typed and enables "Create channel" only for a usable name', async () => {
    const { asApi } = fakeApi();
    const { user } = renderInSpace(<NewChannelScreen api={asApi} />, { space: { hubs } });
    const name = screen.getByLabelText('Name');
    const create = screen.getByRole('button', { name: 'Create channel' });
    await user.type(name, ' Launch Plans!');
    expect(name).toHaveValue('-launch-plans');
    await user.clear(name);
    await user.click(name);
    await user.paste(' Launch  Plans!');
    expect(name).toHaveValue('-launch-plans');
    expect(create).toBeDisabled();
    await user.type(name, '{Home}{Delete}');
    expect(name).toHaveValue('launch-plans');
    expect(create).toBeEnabled();
    expect(screen.getByRole('radio', { name: 'Lobby' })).toBeChecked();
  });

  it('keeps "Create channel" disabled in a space without hubs', async () => {
    const { asApi } = fakeApi();
    const { user } = renderInSpace(<NewChannelScreen api={asApi} />);
    await user.type(screen.getByLabelText('Name'), 'plans');
    expect(screen.getByRole('radiogroup', { name: 'Hub' })).toBeEmptyDOMElement();
    expect(screen.getByRole('button', { name: 'Create channel' })).toBeDisabled();
  });

  it('shows a refusal, keeps the values, then creates and opens the channel in place', async () => {
    const { api, asApi } = fakeApi();
    api.post.mockRejectedValueOnce(new ChatError(409, 'A channel with that name already exists.'));
    api.post.mockResolvedValueOnce({ channel: { id: 'c9' } });
    const { user, space } = renderInSpace(<NewChannelScreen api={asApi} />, { space: { hubs } });
    await user.type(screen.getByLabelText('Name'), 'Q3 Budget');
    await user.type(screen.getByLabelText('Topic (optional)'), '   ');
    await user.click(screen.getByRole('radio', { name: 'Design' }));
    await user.click(screen.getByRole('switch', { name: 'Private' }));
    await user.click(screen.getByRole('button', { name: 'Create channel' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'A channel with that name already exists.',
    );
    expect(screen.getByLabelText('Name')).toHaveValue('q3-budget');
    await user.click(screen.getByRole('button', { name: 'Create channel' }));
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/s/s1/c/c9'));
    expect(api.post).toHaveBeenLastCalledWith('/spaces/s1/channels', {
      hubId: 'h2',
      name: 'q3-budget',
      isPrivate: true,
    });
    expect(space.refresh).toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
