import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import type { ChatApi } from '../chat/ChatApi';
import { fakeSpaceContext } from '../space/fakeSpaceContext';
import { SpaceContext, type SpaceContextValue } from '../space/SpaceContext';
import { patchChannel } from '../space/spaceState';
import type { Channel, Hub } from '../space/types';
import { Sidebar } from './Sidebar';
import { useSidebarState } from './useSidebarState';

const hub = (id: string, name: string): Hub => ({
  id,
  name,
  visibility: 'public',
  description: null,
  created_by: 'u1',
});
const channel = (id: string, fields: Partial<Channel> = {}): Channel => ({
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
  created_by: 'u1',
  ...fields,
});

function Harness(props: { channels: Channel[]; api: ChatApi; refresh: () => Promise<void> }) {
  const [channels, setChannels] = useState(props.channels);
  const state = useSidebarState();
  const value: SpaceContextValue = fakeSpaceContext({
    hubs: [hub('h1', 'Eng'), hub('h2', 'Ops')],
    channels,
    refresh: props.refresh,
    patchChannel: (id, fields) =>
      setChannels((prev) => patchChannel({ ...fakeState, channels: prev }, id, fields).channels),
  });
  return (
    <SpaceContext.Provider value={value}>
      <Sidebar state={state} collapsed={false} api={props.api} />
    </SpaceContext.Provider>
  );
}
const fakeState = {
  space: null,
  mySpaces: [],
  role: null,
  hubs: [],
  channels: [],
  members: [],
  unreadNotifications: 0,
  loading: false,
  error: null,
  gone: false,
};

function renderSidebar(channels: Channel[], post: () => Promise<unknown> = async () => null) {
  const api = { post: vi.fn(post) } as unknown as ChatApi & { post: ReturnType<typeof vi.fn> };
  const refresh = vi.fn(async () => {});
  const router = createMemoryRouter(
    [
      {
        path: '/s/:spaceId/*',
        element: <Harness channels={channels} api={api} refresh={refresh} />,
      },
    ],
    { initialEntries: ['/s/s1/c/b'] },
  );
  render(<RouterProvider router={router} />);
  return { api, refresh, user: userEvent.setup() };
}

const names = (section: HTMLElement) =>
  within(section)
    .getAllByRole('link')
    .filter((link) => link.hasAttribute('data-channel-id'))
    .map((link) => link.getAttribute('data-channel-id'));
const sectionOf = (heading: string) =>
  screen.getByRole('button', { name: heading }).closest('section')!;

describe('Sidebar', () => {
  it('marks the open channel, prefixes unread items and links each hub gear to its settings', () => {
    renderSidebar([
      channel('a', { unread_count: 2 }),
      channel('b'),
      channel('dm', { kind: 'dm', hub_id: null, dm_user_name: 'Bo Li' }),
    ]);
    expect(screen.getByRole('link', { name: 'b' })).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('link', { name: 'Unread: a' })).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Settings for Eng' })).toHaveAttribute(
      'href',
      '/s/s1/hubs/h1',
    );
    expect(screen.getByRole('link', { name: 'Bo Li' })).toHaveAttribute('draggable', 'false');
    expect(screen.getByRole('link', { name: 'b' })).toHaveAttribute('draggable', 'true');
  });

  it('filters a hub of 11 channels and clears the filter with Escape', async () => {
    const many = Array.from({ length: 11 }, (_, i) => channel(`ch${i}`));
    const { user } = renderSidebar(many);
    const field = screen.getByRole('searchbox', { name: 'Find a channel in Eng' });
    expect(field).toHaveAttribute('placeholder', 'Find in 11 channels');
    await user.type(field, 'zz');
    expect(screen.getByText('No channels match.')).toBeInTheDocument();
    await user.keyboard('{Escape}');
    expect(field).toHaveValue('');
  });

  it('moves a channel with Alt+Down, saving the order, and reloads silently when saving fails', async () => {
    const { api, refresh, user } = renderSidebar(
      [channel('a'), channel('b'), channel('c')],
      async () => Promise.reject(new Error('offline')),
    );
    screen.getByRole('link', { name: 'a' }).focus();
    await user.keyboard('{Alt>}{ArrowDown}{/Alt}');
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/channel-order', {
      channelIds: ['b', 'a', 'c'],
    });
    expect(names(sectionOf('Eng'))).toEqual(['b', 'a', 'c']);
    await act(async () => {});
    expect(refresh).toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('reorders by drag within a section and ignores a drag onto another hub', () => {
    const { api } = renderSidebar([channel('a'), channel('b'), channel('x', { hub_id: 'h2' })]);
    const types: string[] = [];
    const dataTransfer = {
      types,
      setData: (type: string) => types.push(type),
      effectAllowed: '',
      dropEffect: '',
    };
    // jsdom gives drag events no pointer position, so every drop lands before its target.
    fireEvent.dragStart(screen.getByRole('link', { name: 'b' }), { dataTransfer });
    expect(types).toEqual(['application/x-banterly-channel']);
    const other = screen.getByRole('link', { name: 'x' }).closest('li')!;
    fireEvent.dragOver(other, { dataTransfer });
    expect(other.className).not.toMatch(/shadow/);
    fireEvent.drop(other, { dataTransfer });
    expect(api.post).not.toHaveBeenCalled();
    const a = screen.getByRole('link', { name: 'a' }).closest('li')!;
    fireEvent.dragOver(a, { dataTransfer });
    expect(a.className).toMatch(/shadow/);
    fireEvent.drop(a, { dataTransfer });
    expect(api.post).toHaveBeenCalledWith('/spaces/s1/channel-order', { channelIds: ['b', 'a'] });
  });
});
