import { screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Channel, Hub, Role } from '../../foundation/space/types';
import { renderInSpace } from '../common/testSpace';
import { HubListScreen } from './HubListScreen';

const hubs: Hub[] = [
  { id: 'h1', name: 'Lobby', visibility: 'public', description: 'Everyone', created_by: 'x' },
  { id: 'h2', name: 'Design', visibility: 'private', description: null, created_by: 'x' },
  { id: 'h3', name: 'Empty', visibility: 'public', description: null, created_by: 'x' },
];
const channels = [
  { id: 'c1', hub_id: 'h1' },
  { id: 'c2', hub_id: 'h1' },
  { id: 'c3', hub_id: 'h2' },
  { id: 'd1', hub_id: null },
] as Channel[];

describe('HubListScreen', () => {
  it('lists each hub with its visibility, description and channel count', async () => {
    const { user } = renderInSpace(<HubListScreen />, { space: { hubs, channels, role: 'admin' } });
    const rows = screen.getAllByRole('button', { name: /^Edit / });
    expect(rows.map((row) => row.textContent)).toEqual([
      'LobbyPublicEveryone2 channels',
      'DesignPrivate1 channel',
      'EmptyPublic0 channels',
    ]);
    await user.click(screen.getByRole('button', { name: 'Edit Design' }));
    expect(screen.getByTestId('where')).toHaveTextContent('/s/s1/hubs/h2');
  });

  it.each<[Role | null, boolean, boolean]>([
    ['owner', true, true],
    ['admin', true, true],
    ['member', false, true],
    [null, false, false],
  ])('a %s sees "New hub" %j and pressable rows %j', (role, newHub, pressable) => {
    renderInSpace(<HubListScreen />, { space: { hubs, channels, role } });
    expect(screen.queryByRole('button', { name: 'New hub' }) !== null).toBe(newHub);
    expect(screen.queryByRole('button', { name: 'Edit Lobby' }) !== null).toBe(pressable);
  });

  it('says when there are no hubs', () => {
    renderInSpace(<HubListScreen />, { space: { role: 'owner' } });
    expect(screen.getByText('No hubs yet')).toBeInTheDocument();
  });
});
