import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../foundation/realtime/fakeBackend';
import { aMessage } from '../timeline/testMessages';
import { manyMessages } from '../timeline/testServices';
import { aChannel, aMember, spaceWrapper } from '../timeline/testSpace';
import { ChannelView } from './ChannelView';

afterEach(() => vi.restoreAllMocks());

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

  // Regression test for #19: a failed message outlived neither a channel switch nor a restart.
  it('keeps a failed message across leaving the channel, retries it with its client id, and discards', async () => {
    const { wrapper, services } = spaceWrapper({});
    let online = false;
    services.chat.post.mockImplementation(async (path: string, body?: object) => {
      const sent = body as { body?: string } | undefined;
      if (path !== '/channels/c1/messages') return {};
      if (!online) throw new Error('offline');
      const text = sent?.body ?? '';
      return { message: aMessage({ id: `id-${text}`, body: text }) };
    });
    const first = render(<ChannelView channelId="c1" />, { wrapper });
    const field = await screen.findByRole('textbox', { name: 'Message #general' });
    await userEvent.type(field, 'keep me{Enter}');
    await userEvent.type(field, 'drop me{Enter}');
    await waitFor(() =>
      expect(screen.getAllByRole('button', { name: "Didn't send. Retry." })).toHaveLength(2),
    );
    first.unmount();

    render(<ChannelView channelId="c1" />, { wrapper });
    expect(await screen.findByText('keep me')).toBeInTheDocument();
    expect(screen.getByText('drop me')).toBeInTheDocument();
    expect(screen.queryByText('Nothing here yet')).toBeNull();
    const rowOf = (text: string) => screen.getByText(text).closest('article') as HTMLElement;
    await userEvent.click(within(rowOf('drop me')).getByRole('button', { name: 'Discard' }));
    expect(screen.queryByText('drop me')).toBeNull();

    online = true;
    const sentIds = services.chat.post.mock.calls
      .filter(([, body]) => (body as { body?: string }).body === 'keep me')
      .map(([, body]) => (body as { clientId: string }).clientId);
    await userEvent.click(
      within(rowOf('keep me')).getByRole('button', { name: "Didn't send. Retry." }),
    );
    await waitFor(() =>
      expect(screen.queryByRole('button', { name: "Didn't send. Retry." })).toBeNull(),
    );
    const tries = services.chat.post.mock.calls
      .filter(([, body]) => (body as { body?: string }).body === 'keep me')
      .map(([, body]) => (body as { clientId: string }).clientId);
    expect(tries).toEqual([sentIds[0], sentIds[0]]);
    expect(localStorage.length).toBe(0);
  });

  it('shows a load error instead of the empty state', async () => {
    const { wrapper, services } = spaceWrapper({});
    services.reads.channelPage.mockRejectedValue(new Error('offline'));
    render(<ChannelView channelId="c1" />, { wrapper });
    expect(await screen.findByRole('alert')).toBeInTheDocument();
    expect(screen.queryByText('Nothing here yet')).toBeNull();
  });

  it('draws the "New" line above the first message that was unread on opening', async () => {
    const stored = [
      aMessage({
        id: 'new2',
        body: 'second new',
        user_id: 'u2',
        created_at: '2026-01-05T10:01:00Z',
      }),
      aMessage({
        id: 'new1',
        body: 'first new',
        user_id: 'u2',
        created_at: '2026-01-05T10:00:00Z',
      }),
      aMessage({
        id: 'old',
        body: 'seen before',
        user_id: 'u2',
        created_at: '2026-01-05T09:00:00Z',
      }),
    ];
    const { wrapper } = spaceWrapper({
      stored,
      channels: [aChannel({ id: 'c1', name: 'general', unread_count: 2 })],
    });
    render(<ChannelView channelId="c1" />, { wrapper });
    const divider = await screen.findByRole('separator', { name: 'New messages' });
    expect(divider.closest('[data-row-key]')).toHaveAttribute('data-row-key', 'new1');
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
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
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
    const focused = vi.spyOn(document, 'hasFocus').mockReturnValue(false);
    const { wrapper, services } = spaceWrapper({});
    render(<ChannelView channelId="c1" />, { wrapper });
    await screen.findByText('Nothing here yet');
    expect(services.chat.post).not.toHaveBeenCalledWith('/channels/c1/read', expect.anything());
    focused.mockReturnValue(true);
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    expect(services.chat.post).toHaveBeenCalledWith('/channels/c1/read', {});
  });
});
