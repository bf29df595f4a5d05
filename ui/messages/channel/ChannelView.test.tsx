import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { settle } from '../../foundation/realtime/fakeBackend';
import { aMessage } from '../timeline/testMessages';
import { manyMessages } from '../timeline/testServices';
import { aChannel, aMember, spaceWrapper } from '../timeline/testSpace';
import { ChannelView } from './ChannelView';

describe('ChannelView', () => {
  it('shows the stored messages and sends a new one as a pending row', async () => {
    const { wrapper, services } = spaceWrapper({ stored: manyMessages(3) });
    services.chat.post.mockImplementation(() => new Promise(() => undefined));
    render(<ChannelView channelId="c1" />, { wrapper });
    expect(await screen.findByText('message 2')).toBeInTheDocument();
    const field = screen.getByRole('textbox', { name: 'Message #general' });
    await userEvent.type(field, 'hello there{Enter}');
    expect(await screen.findByText('hello there')).toBeInTheDocument();
    expect(field).toHaveValue('');
    expect(services.chat.post).toHaveBeenCalledWith(
      '/channels/c1/messages',
      expect.objectContaining({ body: 'hello there', mentionUserIds: [] }),
    );
  });

  it('offers "Didn\'t send. Retry." after a failed send', async () => {
    const { wrapper, services } = spaceWrapper({});
    let online = false;
    services.chat.post.mockImplementation(async (path: string) => {
      if (path !== '/channels/c1/messages') return {};
      if (!online) throw new Error('offline');
      return { message: aMessage({ id: 'x', body: 'hi' }) };
    });
    render(<ChannelView channelId="c1" />, { wrapper });
    expect(await screen.findByText('Nothing here yet')).toBeInTheDocument();
    await userEvent.type(screen.getByRole('textbox'), 'hi{Enter}');
    const retry = await screen.findByRole('button', { name: "Didn't send. Retry." });
    online = true;
    await userEvent.click(retry);
    await waitFor(() =>
      expect(screen.queryByRole('button', { name: "Didn't send. Retry." })).toBeNull(),
    );
    expect(screen.getAllByText('hi')).toHaveLength(1);
  });

  it('says when the channel is not in the space', () => {
    const { wrapper } = spaceWrapper({});
    render(<ChannelView channelId="gone" />, { wrapper });
    expect(screen.getByText("This conversation isn't available")).toBeInTheDocument();
  });

  it.each([
    ['an old reply', 'reply', "That message isn't in this channel anymore."],
    [
      'a message far back',
      'm0001',
      'That message is too far back to jump to. Scroll up to find it.',
    ],
  ])('reports a jump to %s', async (_, messageId, notice) => {
    const stored = [...manyMessages(700), aMessage({ id: 'reply', parent_id: 'm0600' })];
    const { wrapper } = spaceWrapper({ stored });
    render(<ChannelView channelId="c1" jumpRequest={{ messageId, key: `${messageId}-1` }} />, {
      wrapper,
    });
    // Up to ten pages of rows are read and drawn first, which takes a while on a busy machine.
    expect(await screen.findByText(notice, undefined, { timeout: 5000 })).toBeInTheDocument();
  });

  it('invites the team when an administrator is alone in the space', async () => {
    const { wrapper } = spaceWrapper({
      members: [aMember('me', 'Me Myself', 'owner')],
      space: { role: 'owner' },
    });
    render(<ChannelView channelId="c1" />, { wrapper });
    expect(await screen.findByText("It's just you here so far.")).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Invite your team' })).toBeInTheDocument();
  });

  it('marks the channel read on opening and for each new message while focused', async () => {
    document.hasFocus = () => true;
    const { wrapper, services, backend } = spaceWrapper({
      channels: [aChannel({ id: 'c1', name: 'general' })],
    });
    render(<ChannelView channelId="c1" />, { wrapper });
    await screen.findByText('Nothing here yet');
    await act(settle);
    act(() =>
      backend
        .last('channel:c1')
        .send('message.created', aMessage({ id: 'live', body: 'live one', user_id: 'u2' })),
    );
    expect(await screen.findByText('live one')).toBeInTheDocument();
    expect(services.chat.post).toHaveBeenCalledWith('/channels/c1/read', {});
    expect(services.chat.post).toHaveBeenCalledWith('/channels/c1/read', { messageId: 'live' });
  });

  it('does not mark read while the window lacks focus, and does once it regains it', async () => {
    document.hasFocus = () => false;
    const { wrapper, services } = spaceWrapper({});
    render(<ChannelView channelId="c1" />, { wrapper });
    await screen.findByText('Nothing here yet');
    expect(services.chat.post).not.toHaveBeenCalledWith('/channels/c1/read', expect.anything());
    document.hasFocus = () => true;
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    expect(services.chat.post).toHaveBeenCalledWith('/channels/c1/read', {});
  });
});
