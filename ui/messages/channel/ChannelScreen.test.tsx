import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Navigate, Route, Routes, useNavigate } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { LastPlace } from '../../foundation/shared/LastPlace';
import type { Channel } from '../../foundation/space/types';
import { aMessage } from '../timeline/testMessages';
import { aChannel, aMember, spaceWrapper } from '../timeline/testSpace';
import { ChannelScreen } from './ChannelScreen';

type Answers = Record<string, unknown>;

/** The channel screen on its route, with the chat service answering GETs from `answers`. */
function renderScreen(options: {
  channel: Channel;
  answers?: Answers;
  role?: 'owner' | 'admin' | 'member' | 'guest';
  post?: (path: string, body?: object) => Promise<unknown>;
}) {
  const patchChannel = vi.fn();
  const fake = spaceWrapper({
    channels: [options.channel],
    members: [
      aMember('me', 'Me Myself'),
      aMember('u2', 'Ana Lima'),
      aMember('u3', 'Oli Owner', 'owner'),
    ],
    space: {
      role: options.role ?? 'member',
      hubs: [
        { id: 'h1', name: 'Lobby', visibility: 'public', description: null, created_by: 'me' },
      ],
      patchChannel,
    },
  });
  fake.services.chat.get.mockImplementation(async (path: string) => {
    const answer = Object.entries(options.answers ?? {}).find(([prefix]) =>
      path.startsWith(prefix),
    );
    if (answer) return answer[1];
    if (path.endsWith('/banner')) return { message: null };
    if (path.endsWith('/scheduled')) return { scheduled: [] };
    return { messages: [], hasMore: false };
  });
  if (options.post) fake.services.chat.post.mockImplementation(options.post);
  render(
    <Routes>
      <Route path="/" element={<Navigate to={`/s/s1/c/${options.channel.id}`} />} />
      <Route path="/s/:spaceId/c/:channelId" element={<ChannelScreen />} />
      <Route path="/s/:spaceId" element={<p>Space start</p>} />
    </Routes>,
    { wrapper: fake.wrapper },
  );
  return { ...fake, patchChannel };
}

// Whole screens with a timeline: slow on a busy machine, so they get more time than the default.
describe('ChannelScreen', { timeout: 20000 }, () => {
  it('shows the name and subtitle, remembers the channel and toggles its panels', async () => {
    renderScreen({ channel: aChannel({ id: 'c1', name: 'general', hub_id: 'h1' }) });
    expect(screen.getByRole('heading', { name: '#general' })).toBeInTheDocument();
    expect(screen.getByText('Lobby')).toBeInTheDocument();
    expect(LastPlace.channel('s1')).toBe('c1');

    const files = screen.getByRole('button', { name: 'Files' });
    await userEvent.click(files);
    expect(files).toHaveAttribute('aria-pressed', 'true');
    expect(await screen.findByText('No files yet')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Highlights' }));
    expect(await screen.findByText('Nothing highlighted yet')).toBeInTheDocument();
    expect(files).toHaveAttribute('aria-pressed', 'false');

    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('complementary', { name: 'Highlights' })).toBeNull();
  });

  it('lists older panel pages without doubles and asks the timeline to jump to a row', async () => {
    const first = [aMessage({ id: 'h2', body: 'second highlight', emphasis: 'highlight' })];
    const older = [first[0]!, aMessage({ id: 'h1', body: 'first highlight', emphasis: 'banner' })];
    const { services } = renderScreen({
      channel: aChannel({ id: 'c1', name: 'general' }),
      answers: {
        '/channels/c1/highlights?': { messages: older, hasMore: false },
        '/channels/c1/highlights': { messages: first, hasMore: true },
      },
    });
    await userEvent.click(screen.getByRole('button', { name: 'Highlights' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Show older' }));
    const panel = screen.getByRole('complementary', { name: 'Highlights' });
    await within(panel).findByText('first highlight');
    expect(within(panel).getAllByText('second highlight')).toHaveLength(1);
    expect(within(panel).getByText('Banner')).toBeInTheDocument();
    expect(services.chat.get).toHaveBeenCalledWith(
      `/channels/c1/highlights?before=${encodeURIComponent(first[0]!.created_at)}&beforeId=h2`,
    );
    await userEvent.click(within(panel).getByText('second highlight'));
    expect(services.reads.channelPage).toHaveBeenCalled();
  });

  it('rolls a notification level back when saving it fails', async () => {
    const channel = aChannel({ id: 'c1', name: 'general', notify_level: 'all', hidden: false });
    const { patchChannel } = renderScreen({
      channel,
      post: async (path) => {
        if (path.endsWith('/settings')) throw new Error('Not allowed here');
        return {};
      },
    });
    await userEvent.click(screen.getByRole('button', { name: 'Details' }));
    const levels = await screen.findByRole('radiogroup', { name: 'Notifications' });
    await userEvent.click(within(levels).getByRole('radio', { name: 'Mute' }));
    await screen.findByText('Not allowed here');
    expect(patchChannel.mock.calls).toEqual([
      ['c1', { notify_level: 'none' }],
      ['c1', { notify_level: 'all', hidden: false }],
    ]);
  });

  it('offers removal only where the rule allows it and leaves through the dialog', async () => {
    const members = {
      members: [
        { user: { id: 'me', full_name: 'Me Myself', email: 'me@x.test', avatar_url: null } },
        { user: { id: 'u2', full_name: 'Ana Lima', email: 'ana@x.test', avatar_url: null } },
        { user: { id: 'u3', full_name: 'Oli Owner', email: 'oli@x.test', avatar_url: null } },
      ],
    };
    const posted: string[] = [];
    renderScreen({
      channel: aChannel({
        id: 'c9',
        name: 'secret',
        kind: 'private',
        created_by: 'me',
        hub_id: 'h1',
      }),
      answers: { '/channels/c9/members': members },
      post: async (path) => {
        posted.push(path);
        return {};
      },
    });
    expect(screen.getByText('Private channel in Lobby')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Details' }));
    expect(await screen.findByText('In this conversation (3)')).toBeInTheDocument();
    expect(screen.getByText('Me Myself (you)')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Remove Ana Lima' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Remove Oli Owner' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Remove Me Myself' })).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: 'Leave channel' }));
    const dialog = await screen.findByRole('dialog', { name: 'Leave this channel?' });
    expect(dialog).toHaveTextContent("You'll need someone to add you back to see it again.");
    // Escape belongs to the dialog: the panel stays.
    await userEvent.keyboard('{Escape}');
    expect(screen.getByRole('complementary', { name: 'Details' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Leave channel' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Leave' }));
    expect(await screen.findByText('Space start')).toBeInTheDocument();
    expect(posted).toContain('/channels/c9/leave');
  });

  it('shows each channel its own banner after a switch', async () => {
    const banner = aMessage({ id: 'b7', channel_id: 'c7', user_id: 'u2', body: 'Only in seven' });
    const fake = spaceWrapper({
      channels: [aChannel({ id: 'c7', name: 'seven' }), aChannel({ id: 'c8', name: 'eight' })],
    });
    fake.services.chat.get.mockImplementation(async (path: string) => {
      if (path === '/channels/c7/banner') return { message: banner };
      if (path.endsWith('/banner')) return { message: null };
      if (path.endsWith('/scheduled')) return { scheduled: [] };
      return { messages: [], hasMore: false };
    });
    function Switch() {
      const navigate = useNavigate();
      return (
        <button type="button" onClick={() => void navigate('/s/s1/c/c8')}>
          switch
        </button>
      );
    }
    render(
      <Routes>
        <Route path="/" element={<Navigate to="/s/s1/c/c7" />} />
        <Route
          path="/s/:spaceId/c/:channelId"
          element={
            <>
              <Switch />
              <ChannelScreen />
            </>
          }
        />
      </Routes>,
      { wrapper: fake.wrapper },
    );
    await screen.findByRole('region', { name: 'Channel banner' });
    await userEvent.click(screen.getByRole('button', { name: 'switch' }));
    await screen.findByRole('heading', { name: '#eight' });
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 50));
    });
    expect(screen.queryByRole('region', { name: 'Channel banner' })).toBeNull();
  });

  it('shows the banner, lets its author take it down and drops it when deleted', async () => {
    const banner = aMessage({ id: 'b1', channel_id: 'c5', user_id: 'me', body: 'Launch day!' });
    let cleared = false;
    const { backend } = renderScreen({
      channel: aChannel({ id: 'c5', name: 'news', created_by: 'u2' }),
      answers: {
        '/channels/c5/banner': {
          get message() {
            return cleared ? null : banner;
          },
        },
      },
      post: async (path) => {
        if (path === '/channels/c5/banner/clear') cleared = true;
        return {};
      },
    });
    const strip = await screen.findByRole('region', { name: 'Channel banner' });
    expect(strip).toHaveTextContent('Me Myself · set');
    expect(strip).toHaveTextContent('Launch day!');
    await userEvent.click(within(strip).getByRole('button', { name: 'Take the banner down' }));
    await waitFor(() =>
      expect(screen.queryByRole('region', { name: 'Channel banner' })).toBeNull(),
    );

    cleared = false;
    act(() => backend.last('channel:c5').send('channel.banner', {}));
    await screen.findByRole('region', { name: 'Channel banner' });
    act(() =>
      backend
        .last('channel:c5')
        .send('message.deleted', { id: 'b1', deleted_at: '2026-01-06T00:00:00Z' }),
    );
    await waitFor(() =>
      expect(screen.queryByRole('region', { name: 'Channel banner' })).toBeNull(),
    );
  });
});
