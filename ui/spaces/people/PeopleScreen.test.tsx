import { screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ChatError } from '../../foundation/chat/ChatError';
import type { Role, Space } from '../../foundation/space/types';
import { aMember, fakeApi, renderInSpace } from '../common/testSpace';
import { PeopleScreen } from './PeopleScreen';

const space: Space = {
  id: 's1',
  name: 'Studio',
  color: 'forest',
  icon_url: null,
  invite_code: 'ABCD-1234',
  share_url: 'https://banterly.test/join?join=ABCD-1234',
  storage_bytes: 0,
};

function people(myRole: Role) {
  return [
    aMember('me', 'Me Myself', myRole),
    aMember('own', 'Olga Owner', 'owner'),
    aMember('adm', 'Adam Admin', 'admin'),
    aMember('mem', 'Mia Member', 'member'),
    aMember('gst', 'Gus Guest', 'guest'),
  ];
}

function renderPeople(myRole: Role, overrides: { space?: Space | null } = {}) {
  const fake = fakeApi();
  fake.api.get.mockResolvedValue({ invites: [] });
  const view = renderInSpace(<PeopleScreen api={fake.asApi} />, {
    space: { role: myRole, members: people(myRole), space: space, ...overrides },
  });
  return { ...fake, ...view };
}

/** The state of the sheet's role rows: [label, checked, enabled]. */
function roleRows() {
  return within(screen.getByRole('radiogroup', { name: 'Role' }))
    .getAllByRole('radio')
    .map((row) => [
      row.ariaLabel,
      row.ariaChecked === 'true',
      !(row as HTMLButtonElement).disabled,
    ]);
}

describe('PeopleScreen list', () => {
  it('lists everyone by name with roles, marks oneself and counts everyone', async () => {
    const { user, space: context } = renderPeople('member');
    expect(context.refresh).toHaveBeenCalled();
    expect(screen.getByText('5 people in this space')).toBeInTheDocument();
    const rows = within(screen.getByRole('list', { name: 'Members' })).getAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual([
      'AAAdam Adminadm@example.comAdmin',
      'GGGus Guestgst@example.comGuest',
      'MMMe Myself (you)me@example.comMember',
      'MMMia Membermem@example.comMember',
      'OOOlga Ownerown@example.comOwner',
    ]);
    expect(screen.queryByRole('button', { name: /^Manage/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Message Me Myself' })).toBeNull();
    await user.type(screen.getByLabelText('Search people'), 'zed');
    expect(screen.getByText('Nobody matches that')).toBeInTheDocument();
  });

  it('hides "Invite people" and "Manage" from a guest', () => {
    renderPeople('guest');
    expect(screen.queryByRole('button', { name: 'Invite people' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Manage/ })).toBeNull();
  });

  it('opens a conversation from a row, added to the history', async () => {
    const { api, user } = renderPeople('member');
    api.post.mockResolvedValueOnce({ channel: { id: 'dm7' } });
    await user.click(screen.getByRole('button', { name: 'Message Mia Member' }));
    await waitFor(() => expect(screen.getByTestId('where')).toHaveTextContent('/s/s1/c/dm7'));
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/dms', { userId: 'mem' });
  });
});

describe('PeopleScreen role sheet', () => {
  // viewer, member, rows as [label, checked, enabled], may remove
  it.each<[Role, string, [string, boolean, boolean][], boolean]>([
    [
      'admin',
      'Olga Owner',
      [
        ['Owner', true, true],
        ['Admin', false, false],
        ['Member', false, false],
      ],
      false,
    ],
    [
      'admin',
      'Adam Admin',
      [
        ['Owner', false, false],
        ['Admin', true, true],
        ['Member', false, true],
      ],
      true,
    ],
    [
      'admin',
      'Gus Guest',
      [
        ['Owner', false, false],
        ['Admin', false, true],
        ['Member', false, true],
      ],
      true,
    ],
    [
      'owner',
      'Olga Owner',
      [
        ['Owner', true, true],
        ['Admin', false, true],
        ['Member', false, true],
      ],
      true,
    ],
  ])('a viewer who is %s managing %s', async (viewer, name, rows, removable) => {
    const { user } = renderPeople(viewer);
    await user.click(screen.getByRole('button', { name: `Manage ${name}` }));
    expect(screen.getByRole('dialog', { name })).toBeInTheDocument();
    expect(roleRows()).toEqual(rows);
    expect(screen.queryByRole('button', { name: 'Remove from space' }) !== null).toBe(removable);
  });

  it('keeps a refused change in the sheet, then sets the role, reloads and closes', async () => {
    const { api, user, space: context } = renderPeople('owner');
    api.post.mockRejectedValueOnce(new ChatError(403, 'Only owners can do that.'));
    await user.click(screen.getByRole('button', { name: 'Manage Mia Member' }));
    await user.click(screen.getByRole('radio', { name: 'Admin' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Only owners can do that.');
    await user.click(screen.getByRole('radio', { name: 'Member' }));
    expect(api.post).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole('radio', { name: 'Admin' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(api.post).toHaveBeenLastCalledWith('/spaces/s1/members/mem/role', { role: 'admin' });
    expect(context.refresh).toHaveBeenCalledTimes(2);
  });

  it('removes after asking, and cancelling closes sheet and question together', async () => {
    const { api, user } = renderPeople('owner');
    await user.click(screen.getByRole('button', { name: 'Manage Gus Guest' }));
    await user.click(screen.getByRole('button', { name: 'Remove from space' }));
    expect(screen.getByRole('dialog', { name: 'Remove this person?' })).toHaveTextContent(
      'Gus Guest will lose access to every channel and hub here. Their messages stay.',
    );
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Manage Gus Guest' }));
    await user.click(screen.getByRole('button', { name: 'Remove from space' }));
    await user.click(screen.getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(api.post).toHaveBeenLastCalledWith('/spaces/s1/members/gst/remove', {});
  });
});

describe('PeopleScreen invite panel', () => {
  it('shows the link to a member, without e-mail invitations or a new link', async () => {
    const { user } = renderPeople('member');
    const toggle = screen.getByRole('button', { name: 'Invite people' });
    await user.click(toggle);
    expect(screen.getByRole('button', { name: 'Close' })).toHaveAttribute('aria-expanded', 'true');
    const panel = screen.getByRole('complementary', { name: 'Invite people' });
    expect(panel).toHaveTextContent('https://banterly.test/join?join=ABCD-1234');
    expect(within(panel).getByRole('button', { name: 'Copy invite link' })).toBeInTheDocument();
    expect(within(panel).queryByRole('button', { name: 'Get a new link' })).toBeNull();
    expect(within(panel).queryByLabelText('Email')).toBeNull();
  });

  it('gets a new link after asking, and shows only e-mail invitations without a code', async () => {
    const { api, user, space: context, rerender } = renderPeople('admin');
    await user.click(screen.getByRole('button', { name: 'Invite people' }));
    await user.click(screen.getByRole('button', { name: 'Get a new link' }));
    await user.click(
      within(screen.getByRole('dialog', { name: 'Get a new invite link?' })).getByRole('button', {
        name: 'Get a new link',
      }),
    );
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/invite-code/rotate', {});
    expect(context.refresh).toHaveBeenCalledTimes(2);
    rerender({ space: { ...space, invite_code: null, share_url: null } });
    expect(screen.queryByRole('heading', { name: 'Invite link' })).toBeNull();
    expect(screen.getByRole('heading', { name: 'Invite by email' })).toBeInTheDocument();
  });

  it('sends trimmed invitations, lists those waiting and revokes after asking', async () => {
    const { api, user } = renderPeople('owner');
    const waiting = { invites: [{ id: 'i1', email: 'kim@example.com', role: 'admin' }] };
    api.get.mockResolvedValueOnce({ invites: [] }).mockResolvedValue(waiting);
    await user.click(screen.getByRole('button', { name: 'Invite people' }));
    const email = screen.getByLabelText('Email');
    const send = screen.getByRole('button', { name: 'Send invite' });
    await user.type(email, '  kim.example.com');
    expect(send).toBeDisabled();
    await user.clear(email);
    await user.type(email, '  kim@example.com ');
    await user.click(screen.getByRole('radio', { name: 'Admin' }));
    await user.click(send);
    expect(await screen.findByText('Invite sent to kim@example.com.')).toBeInTheDocument();
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/invites', {
      email: 'kim@example.com',
      role: 'admin',
    });
    expect(email).toHaveValue('');
    expect(screen.getByRole('radio', { name: 'Admin' })).toBeChecked();
    const list = await screen.findByRole('list', { name: 'Waiting to join' });
    expect(list).toHaveTextContent('kim@example.comAdmin');
    await user.click(screen.getByRole('button', { name: 'Revoke invite to kim@example.com' }));
    expect(screen.getByRole('dialog', { name: 'Revoke this invite?' })).toHaveTextContent(
      'The link sent to kim@example.com will stop working.',
    );
    api.get.mockResolvedValue({ invites: [] });
    await user.click(screen.getByRole('button', { name: 'Revoke' }));
    await waitFor(() => expect(screen.queryByRole('list', { name: 'Waiting to join' })).toBeNull());
    expect(api.post).toHaveBeenLastCalledWith('/invites/i1/revoke', {});
  }, 20000);

  it('shows a failed send under the heading and keeps the address', async () => {
    const { api, user } = renderPeople('owner');
    api.post.mockRejectedValueOnce(new ChatError(409, 'kim@example.com is already here.'));
    await user.click(screen.getByRole('button', { name: 'Invite people' }));
    await user.type(screen.getByLabelText('Email'), 'kim@example.com');
    await user.click(screen.getByRole('button', { name: 'Send invite' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('kim@example.com is already here.');
    expect(screen.getByLabelText('Email')).toHaveValue('kim@example.com');
  });
});

vi.mock('../../foundation/shared/showToast', () => ({ showToast: vi.fn() }));
