import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { aChannel, aMember, spaceWrapper } from '../timeline/testSpace';
import { Composer } from './Composer';

function renderComposer(options: { kind?: string; channelMembers?: string[] } = {}) {
  const fake = spaceWrapper({
    channels: [aChannel({ id: 'c1', name: 'general', kind: options.kind ?? 'public' })],
    members: [aMember('me', 'Me Myself'), aMember('u2', 'Ana Lima'), aMember('u3', 'Bo Chen')],
  });
  fake.services.chat.get.mockImplementation(async (path: string) =>
    path === '/channels/c1/members'
      ? { members: (options.channelMembers ?? []).map((id) => ({ user: { id } })) }
      : { gifs: [], next: null },
  );
  const onSend = vi.fn();
  render(
    <Composer
      channelId="c1"
      selfId="me"
      placeholder="Message #general"
      onSend={onSend}
      parentId={null}
      inThread={false}
    />,
    { wrapper: fake.wrapper },
  );
  const field = screen.getByRole('textbox', { name: 'Message #general' }) as HTMLTextAreaElement;
  return { ...fake, onSend, field };
}

describe('Composer', () => {
  it.each([
    ['a known short name', 'ok :+1:', 'ok 👍'],
    ['an unknown one', 'ok :xyz:', 'ok :xyz:'],
  ])('replaces %s as it is typed', async (_, typed, shown) => {
    const { field } = renderComposer();
    await userEvent.type(field, typed);
    expect(field).toHaveValue(shown);
  });

  it.each([
    [':t', null],
    [':th', 'Insert thinking'],
  ])('suggests emoji for %s only from two letters on', async (typed, first) => {
    const { field } = renderComposer();
    await userEvent.type(field, typed);
    const list = screen.queryByRole('listbox', { name: 'Emoji' });
    if (first === null) expect(list).toBeNull();
    else expect(screen.getAllByRole('option')[0]).toHaveAccessibleName(first);
  });

  it('picks the active person with Enter and leaves the caret after the name', async () => {
    const { field, onSend } = renderComposer();
    await userEvent.type(field, 'hi @an');
    expect(screen.getByRole('listbox', { name: 'People you can mention' })).toBeInTheDocument();
    await userEvent.keyboard('{Enter}');
    expect(field).toHaveValue('hi @Ana Lima ');
    expect(onSend).not.toHaveBeenCalled();
    await userEvent.keyboard('{Enter}');
    await waitFor(() =>
      expect(onSend).toHaveBeenCalledWith({
        body: 'hi @Ana Lima',
        mentionUserIds: ['u2'],
        attachments: [],
      }),
    );
    expect(field).toHaveValue('');
  });

  it('does not send while an input method is composing', async () => {
    const { field, onSend } = renderComposer();
    await userEvent.type(field, 'ni');
    fireEvent.keyDown(field, { key: 'Enter', keyCode: 229 });
    fireEvent.keyDown(field, { key: 'Enter', isComposing: true });
    expect(onSend).not.toHaveBeenCalled();
    expect(field).toHaveValue('ni');
  });

  it('sends a mention of an outsider in a public channel without asking', async () => {
    const { field, onSend } = renderComposer({ kind: 'public' });
    await userEvent.type(field, 'see @Bo Chen{Escape}{Enter}');
    await waitFor(() => expect(onSend).toHaveBeenCalled());
    expect(onSend.mock.calls[0]?.[0].mentionUserIds).toEqual(['u3']);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['Add and send', ['u2', 'u3']],
    ['Send without adding', ['u2']],
    ['Cancel', null],
  ])('asks before mentioning outsiders of a private channel: %s', async (choice, ids) => {
    const { field, onSend } = renderComposer({ kind: 'private', channelMembers: ['me', 'u2'] });
    await userEvent.type(field, 'hi @Ana Lima{Escape} and @Bo Chen{Escape}{Enter}');
    const dialog = await screen.findByRole('dialog', { name: 'Add Bo Chen to #general?' });
    expect(dialog).toHaveTextContent(
      "They'll be able to read everything in this private channel, including earlier messages.",
    );
    await userEvent.click(screen.getByRole('button', { name: choice }));
    if (ids === null) {
      expect(onSend).not.toHaveBeenCalled();
      expect(field).toHaveValue('hi @Ana Lima and @Bo Chen');
    } else {
      await waitFor(() => expect(onSend).toHaveBeenCalled());
      expect(onSend.mock.calls[0]?.[0].mentionUserIds).toEqual(ids);
    }
  });

  it('shows a notice and keeps the text when the channel members cannot be read', async () => {
    const { field, onSend, services } = renderComposer({ kind: 'private' });
    services.chat.get.mockRejectedValue(new Error('offline'));
    await userEvent.type(field, 'hi @Bo Chen{Escape}{Enter}');
    expect(
      await screen.findByText("Couldn't check who's in this channel. Try again."),
    ).toBeInTheDocument();
    expect(onSend).not.toHaveBeenCalled();
    expect(field).toHaveValue('hi @Bo Chen');
  });

  it.each([
    ['rich HTML', '<p>Hello <b>there</b></p><ul><li>one</li></ul>', 'x Hello **there**\n\n- one'],
    ['code editor HTML', '<div style="white-space: pre"><b>a</b></div>', 'x '],
  ])('converts pasted %s', async (_, html, result) => {
    const { field } = renderComposer();
    await userEvent.type(field, 'x ');
    fireEvent.paste(field, {
      clipboardData: { getData: (type: string) => (type === 'text/html' ? html : '') },
    });
    expect(field).toHaveValue(result);
  });

  it.each([
    ['!! all hands at 3', 'Sends as the channel banner, replacing the one there now.'],
    ['! shipped', 'Sends as a highlight.'],
  ])('explains the emphasis of %j', async (typed, hint) => {
    const { field } = renderComposer();
    await userEvent.type(field, typed);
    expect(screen.getByText(hint)).toBeInTheDocument();
  });

  it('previews formatted text only', async () => {
    const { field } = renderComposer();
    await userEvent.type(field, 'plain https://example.com');
    expect(screen.queryByRole('region', { name: 'Preview' })).toBeNull();
    await userEvent.type(field, ' **bold**');
    expect(screen.getByRole('region', { name: 'Preview' })).toHaveTextContent('bold');
  });

  it('puts a picked GIF on its own line', async () => {
    const { field, services } = renderComposer();
    services.chat.get.mockResolvedValue({
      gifs: [
        {
          id: 'g1',
          title: 'Happy cat',
          preview: { url: 'http://127.0.0.1:54321/p.gif', width: 100, height: 80 },
          full: { url: 'http://127.0.0.1:54321/g1.gif' },
        },
      ],
      next: null,
    });
    await userEvent.type(field, 'look  ');
    await userEvent.click(screen.getByRole('button', { name: 'Add a GIF' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Happy cat' }));
    expect(field).toHaveValue('look\nhttp://127.0.0.1:54321/g1.gif\n');
    expect(services.chat.get).toHaveBeenCalledWith('/gifs?offset=0');
    await act(async () => undefined);
    expect(screen.queryByRole('dialog', { name: 'GIFs' })).toBeNull();
  });
});
