import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ChatError } from '../../foundation/chat/ChatError';
import type { Channel, Role, Space } from '../../foundation/space/types';
import { fakeApi, renderInSpace } from '../common/testSpace';
import { SpaceSettingsScreen } from './SpaceSettingsScreen';

vi.mock('../../foundation/account/makeSquarePicture', async (original) => ({
  ...(await original<typeof import('../../foundation/account/makeSquarePicture')>()),
  makeSquarePicture: async (file: Blob) => {
    if (!file.type.startsWith('image/')) throw new Error("That isn't an image.");
    return 'data:image/jpeg;base64,AA';
  },
}));

const space: Space = {
  id: 's1',
  name: 'Studio',
  color: 'ocean',
  icon_url: null,
  invite_code: null,
  share_url: null,
  storage_bytes: 5_400_000,
};

function channel(id: string, fields: Partial<Channel>): Channel {
  return {
    id,
    name: id,
    kind: 'public',
    hub_id: 'h1',
    topic: null,
    is_member: true,
    hidden: false,
    unread_count: 0,
    last_message_at: null,
    sort_position: null,
    created_by: 'me',
    ...fields,
  };
}

const channels = [
  channel('ops', { hidden: true }),
  channel('dm1', { kind: 'dm', name: null, hidden: true, dm_user_name: 'Bo Chen' }),
  channel('general', {}),
];

function renderSettings(role: Role, more: Partial<Space> = {}) {
  const fake = fakeApi();
  const patchChannel = vi.fn();
  const view = renderInSpace(<SpaceSettingsScreen api={fake.asApi} />, {
    space: { role, space: { ...space, ...more }, channels, patchChannel },
  });
  return { ...fake, ...view, patchChannel };
}

describe('SpaceSettingsScreen', () => {
  // role, name field, icon and colour, delete
  it.each<[Role, boolean, boolean, boolean]>([
    ['owner', true, true, true],
    ['admin', true, true, false],
    ['member', false, false, false],
    ['guest', false, false, false],
  ])('shows a %s what they may change', (role, nameField, look, canDelete) => {
    renderSettings(role);
    expect(screen.getByText('5.1 MB of 500 MB file storage used')).toBeInTheDocument();
    expect(screen.queryByLabelText('Name') !== null).toBe(nameField);
    expect(screen.queryByText('Studio') !== null).toBe(!nameField);
    expect(screen.queryByRole('button', { name: 'Change the space icon' }) !== null).toBe(look);
    expect(screen.queryByRole('radiogroup', { name: 'Space color' }) !== null).toBe(look);
    expect(screen.getByRole('button', { name: 'Leave space' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Delete space' }) !== null).toBe(canDelete);
  });

  it('offers "Save name" only for a real change and takes a rename from elsewhere', async () => {
    const { api, user, space: context, rerender } = renderSettings('admin');
    const field = screen.getByLabelText('Name');
    for (const unchanged of [' Studio ', '   ']) {
      fireEvent.change(field, { target: { value: unchanged } });
      expect(screen.queryByRole('button', { name: 'Save name' })).toBeNull();
    }
    fireEvent.change(field, { target: { value: ' Studio Two ' } });
    await user.click(screen.getByRole('button', { name: 'Save name' }));
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/rename', { name: 'Studio Two' });
    expect(context.refresh).toHaveBeenCalled();
    rerender({ space: { ...space, name: 'Renamed Elsewhere' } });
    expect(field).toHaveValue('Renamed Elsewhere');
  });

  it('marks the colour only after reload and shows a refused colour', async () => {
    const { api, user } = renderSettings('owner');
    expect(screen.getByRole('radio', { name: 'ocean' })).toBeChecked();
    api.post.mockRejectedValueOnce(new ChatError(403, 'Only managers can do that.'));
    await user.click(screen.getByRole('radio', { name: 'plum' }));
    expect(await screen.findByText('Only managers can do that.')).toBeInTheDocument();
    expect(screen.getByRole('radio', { name: 'ocean' })).toBeChecked();
    await user.click(screen.getByRole('radio', { name: 'ocean' }));
    expect(api.post).toHaveBeenLastCalledWith('/spaces/s1/color', { color: 'ocean' });
  });

  it('sends a chosen picture, refuses a text file, and removes the icon', async () => {
    const { api, user, rerender } = renderSettings('owner');
    const input = screen.getByLabelText('Space icon file');
    await user.upload(input, new File(['x'], 'a.png', { type: 'image/png' }));
    await waitFor(() =>
      expect(api.post).toHaveBeenCalledWith('/spaces/s1/icon', {
        dataUrl: 'data:image/jpeg;base64,AA',
      }),
    );
    fireEvent.change(input, {
      target: { files: [new File(['x'], 'notes.txt', { type: 'text/plain' })] },
    });
    expect(await screen.findByText("That isn't an image.")).toBeInTheDocument();
    rerender({ space: { ...space, icon_url: 'https://files.test/icon.jpg' } });
    await user.click(screen.getByRole('button', { name: 'Remove icon' }));
    expect(api.post).toHaveBeenLastCalledWith('/spaces/s1/icon', { dataUrl: null });
    expect(screen.queryByText("That isn't an image.")).toBeNull();
  });

  it('brings a hidden channel back at once, and hides it again when that fails', async () => {
    const { api, user, patchChannel } = renderSettings('member');
    const list = screen.getByRole('list', { name: 'Hidden from your list' });
    expect(
      within(list)
        .getAllByRole('listitem')
        .map((row) => row.textContent),
    ).toEqual(['#opsShow', 'Bo ChenShow']);
    api.post.mockRejectedValueOnce(new ChatError(0, "Can't reach Banterly."));
    await user.click(screen.getByRole('button', { name: 'Show Bo Chen' }));
    expect(patchChannel).toHaveBeenCalledWith('dm1', { hidden: false });
    expect(await screen.findByRole('alert')).toHaveTextContent("Can't reach Banterly.");
    expect(patchChannel).toHaveBeenLastCalledWith('dm1', { hidden: true });
    await user.click(screen.getByRole('button', { name: 'Show #ops' }));
    expect(api.post).toHaveBeenLastCalledWith('/channels/ops/settings', { hidden: false });
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    ['Leave space', 'Leave this space?', '/spaces/s1/leave'],
    ['Delete space', 'Delete Studio?', '/spaces/s1/delete'],
  ])(
    '"%s" asks, keeps a failure in the question, then goes to the spaces list',
    async (label, title, path) => {
      const { api, user } = renderSettings('owner');
      api.post.mockRejectedValueOnce(new ChatError(409, 'Hand the space to another owner first.'));
      await user.click(screen.getByRole('button', { name: label }));
      const dialog = screen.getByRole('dialog', { name: title });
      await user.click(within(dialog).getByRole('button', { name: label }));
      expect(await within(dialog).findByRole('alert')).toHaveTextContent(
        'Hand the space to another owner first.',
      );
      await user.click(within(dialog).getByRole('button', { name: label }));
      await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent(/^\/$/));
      expect(api.post).toHaveBeenLastCalledWith(path, {});
    },
  );
});
