import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ChatError } from '../../foundation/chat/ChatError';
import type { Channel, Hub, Role } from '../../foundation/space/types';
import { aMember, fakeApi, renderInSpace } from '../common/testSpace';
import { HubScreen } from './HubScreen';

const design: Hub = {
  id: 'h2',
  name: 'Design',
  visibility: 'private',
  description: 'The design team',
  created_by: 'cara',
};
const lobby: Hub = { ...design, id: 'h1', name: 'Lobby', visibility: 'public', created_by: 'x' };

function spaceMembers(myRole: Role) {
  return [
    aMember('me', 'Me Myself', myRole),
    aMember('cara', 'Cara Diaz', 'member'),
    aMember('eve', 'Eve Stone', 'member'),
    aMember('dan', 'Dan Guest', 'guest'),
  ];
}

function renderHub(
  myRole: Role,
  hubId: string,
  options: {
    hubMembers?: string[];
    channels?: Channel[];
    creator?: string;
    read?: () => Promise<unknown>;
  } = {},
) {
  const fake = fakeApi();
  const members = spaceMembers(myRole);
  const listed = members.filter((m) => (options.hubMembers ?? ['me', 'cara']).includes(m.user.id));
  if (options.read) fake.api.get.mockImplementation(options.read);
  else fake.api.get.mockResolvedValue({ members: listed });
  const hubs = [lobby, { ...design, created_by: options.creator ?? 'cara' }];
  const view = renderInSpace(<HubScreen api={fake.asApi} />, {
    path: `/s/s1/hubs/${hubId}`,
    pattern: '/s/:spaceId/hubs/:hubId',
    space: { role: myRole, hubs, members, channels: options.channels ?? [] },
  });
  return { ...fake, ...view };
}

describe('HubScreen form', () => {
  it('makes a new hub with trimmed fields and goes back to the list', async () => {
    const { api, user, space } = renderHub('member', 'new');
    expect(screen.getByRole('heading', { name: 'New hub' })).toBeInTheDocument();
    const create = screen.getByRole('button', { name: 'Create hub' });
    expect(create).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Name'), { target: { value: '  Marketing ' } });
    fireEvent.change(screen.getByLabelText('Description (optional)'), {
      target: { value: '   ' },
    });
    await user.click(screen.getByRole('radio', { name: 'Private' }));
    await user.click(create);
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/s/s1/hubs'));
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/hubs', {
      name: 'Marketing',
      visibility: 'private',
      description: null,
    });
    expect(space.refresh).toHaveBeenCalled();
  });

  it('shows a guest the new-hub form read-only, without "Create hub"', () => {
    renderHub('guest', 'new');
    expect(screen.getByLabelText('Name')).toHaveAttribute('readonly');
    expect(screen.queryByRole('button', { name: 'Create hub' })).toBeNull();
  });

  // role, creator of the hub, may edit
  it.each<[Role, string, boolean]>([
    ['owner', 'cara', true],
    ['admin', 'cara', true],
    ['member', 'me', true],
    ['member', 'cara', false],
    ['guest', 'cara', false],
  ])('a %s (hub made by %s) may edit: %j', (role, creator, editable) => {
    renderHub(role, 'h2', { creator });
    expect(screen.getByRole('heading', { name: 'Hub settings' })).toBeInTheDocument();
    expect(screen.getByLabelText('Name')).toHaveValue('Design');
    expect(screen.getByLabelText('Name').hasAttribute('readonly')).toBe(!editable);
    expect(screen.queryByRole('button', { name: 'Save' }) !== null).toBe(editable);
    expect(screen.queryByRole('button', { name: 'Delete hub' }) !== null).toBe(editable);
  });

  it('keeps the values on a refused save', async () => {
    const { api, user } = renderHub('owner', 'h2');
    api.post.mockRejectedValueOnce(new ChatError(409, 'A hub with that name already exists.'));
    fireEvent.change(screen.getByLabelText('Name'), { target: { value: 'Lobby' } });
    await user.click(screen.getByRole('button', { name: 'Save' }));
    expect(await screen.findByText('A hub with that name already exists.')).toBeInTheDocument();
    expect(screen.getByLabelText('Name')).toHaveValue('Lobby');
    expect(screen.getByRole('button', { name: 'Save' })).toBeEnabled();
  });

  it('refuses to delete a hub with channels, and deletes an empty one after asking', async () => {
    const { rerender, user, api } = renderHub('owner', 'h2', {
      channels: [{ id: 'c1', hub_id: 'h2' } as Channel],
    });
    expect(screen.getByRole('button', { name: 'Delete hub' })).toBeDisabled();
    expect(
      screen.getByText("Move or remove this hub's channels before deleting it."),
    ).toBeInTheDocument();
    rerender({ channels: [] });
    await user.click(screen.getByRole('button', { name: 'Delete hub' }));
    const dialog = screen.getByRole('dialog', { name: 'Delete this hub?' });
    await user.click(within(dialog).getByRole('button', { name: 'Delete hub' }));
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent(/\/hubs$/));
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/hubs/h2/delete', {});
  });
});

describe('HubScreen people', () => {
  const names = (list: string) =>
    within(screen.getByRole('list', { name: list }))
      .getAllByRole('listitem')
      .map((row) => row.textContent);

  it('lets a manager remove, add anyone and invite a guest', async () => {
    const { api, user } = renderHub('admin', 'h2');
    expect(await screen.findByRole('list', { name: 'People in this hub' })).toBeInTheDocument();
    expect(screen.getByText('Only the people here can see this hub.')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Add from the space' })).toBeInTheDocument();
    expect(names('People to add')).toEqual([
      'ESEve Stoneeve@example.comAdd',
      'DGDan Guestdan@example.comGuestAdd',
    ]);
    await user.click(screen.getByRole('button', { name: 'Add Dan Guest' }));
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/hubs/h2/members', { userId: 'dan' });
    await user.click(screen.getByRole('button', { name: 'Remove Cara Diaz from this hub' }));
    expect(api.post).toHaveBeenLastCalledWith('/spaces/s1/hubs/h2/members/cara/remove', {});
    const invite = screen.getByRole('button', { name: 'Invite guest' });
    expect(invite).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Invite a guest by email'), {
      target: { value: ' client@example.com ' },
    });
    await user.click(invite);
    expect(
      await screen.findByText('Invited client@example.com as a guest of Design.'),
    ).toBeInTheDocument();
    expect(api.post).toHaveBeenLastCalledWith('/spaces/s1/hubs/h2/guests', {
      email: 'client@example.com',
    });
    expect(screen.getByLabelText('Invite a guest by email')).toHaveValue('');
    expect(api.get).toHaveBeenCalledTimes(4);
  });

  it('lets a plain member add members but not guests, leave, and nothing more', async () => {
    const { api, user } = renderHub('member', 'h2', { hubMembers: ['me', 'cara'] });
    await screen.findByRole('list', { name: 'People in this hub' });
    expect(names('People to add')).toEqual(['ESEve Stoneeve@example.comAdd']);
    expect(screen.queryByRole('button', { name: /^Remove / })).toBeNull();
    expect(screen.queryByLabelText('Invite a guest by email')).toBeNull();
    api.post.mockRejectedValueOnce(new ChatError(409, 'You are the last person in this hub.'));
    await user.click(screen.getByRole('button', { name: 'Leave this hub' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'You are the last person in this hub.',
    );
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/hubs/h2/members/me/remove', {});
  });

  it('shows a guest only the people and their own "Leave"', async () => {
    renderHub('guest', 'h2', { hubMembers: ['me', 'cara'] });
    await screen.findByRole('list', { name: 'People in this hub' });
    expect(screen.queryByRole('list', { name: 'People to add' })).toBeNull();
    expect(screen.queryByLabelText('Invite a guest by email')).toBeNull();
    expect(screen.getByRole('button', { name: 'Leave this hub' })).toBeInTheDocument();
  });

  // The hub's people arrive after the screen shows; the actions below them wait for them, or
  // the list would push them down under the pointer.
  it.each([
    ['the list', false],
    ['a failure', true],
  ])('offers "Add" and "Invite guest" only once %s has arrived', async (_, fails) => {
    let answer: (value: unknown) => void = () => {};
    let refuse: (error: unknown) => void = () => {};
    const read = () =>
      new Promise((resolve, reject) => {
        answer = resolve;
        refuse = reject;
      });
    renderHub('admin', 'h2', { read });
    expect(screen.getByRole('status', { name: "Loading the hub's people" })).toBeInTheDocument();
    expect(screen.queryByRole('list', { name: 'People to add' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Add / })).toBeNull();
    expect(screen.queryByLabelText('Invite a guest by email')).toBeNull();

    const cara = aMember('cara', 'Cara Diaz', 'member');
    await act(async () =>
      fails ? refuse(new ChatError(0, 'Offline.')) : answer({ members: [cara] }),
    );
    const first = fails
      ? screen.getByRole('alert')
      : screen.getByRole('list', { name: 'People in this hub' });
    for (const control of [
      screen.getByRole('button', { name: 'Add Eve Stone' }),
      screen.getByLabelText('Invite a guest by email'),
      screen.getByRole('button', { name: 'Invite guest' }),
    ]) {
      expect(
        first.compareDocumentPosition(control) & Node.DOCUMENT_POSITION_FOLLOWING,
      ).toBeTruthy();
    }
  });

  it('offers only guests for a public hub, and only to its managers', async () => {
    renderHub('owner', 'h1', { hubMembers: [] });
    expect(
      await screen.findByRole('heading', { name: 'Add a guest from the space' }),
    ).toBeInTheDocument();
    expect(names('People to add')).toEqual(['DGDan Guestdan@example.comGuestAdd']);
  });
});
