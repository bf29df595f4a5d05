import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { aChannel, aMember, spaceWrapper } from '../timeline/testSpace';
import { ChannelDetails } from './ChannelDetails';

const follows = (first: Element, second: Element) =>
  Boolean(first.compareDocumentPosition(second) & Node.DOCUMENT_POSITION_FOLLOWING);

describe('ChannelDetails', () => {
  // The member list sits above the settings and arrives late: the settings' buttons must not be
  // clickable before it, or its arrival pushes them down under the pointer.
  it.each([
    ['the member list', false, 'region'],
    ['a failure', true, 'alert'],
  ] as const)('shows the settings only together with %s, below it', async (_, fails, above) => {
    const channel = aChannel({ id: `details-${String(fails)}`, name: 'side-room' });
    const fake = spaceWrapper({ channels: [channel] });
    let answer: (value: unknown) => void = () => {};
    let refuse: (error: unknown) => void = () => {};
    fake.services.chat.get.mockImplementation(
      () =>
        new Promise((resolve, reject) => {
          answer = resolve;
          refuse = reject;
        }),
    );
    render(<ChannelDetails channel={channel} selfId="me" />, { wrapper: fake.wrapper });

    expect(screen.getByRole('status', { name: 'Loading members' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Leave channel' })).toBeNull();
    expect(screen.queryByRole('radiogroup', { name: 'Notifications' })).toBeNull();
    expect(screen.queryByRole('switch', { name: 'Hide from my list' })).toBeNull();

    await act(async () => {
      if (fails) refuse(new Error('Not allowed here'));
      else answer({ members: [{ user: aMember('me', 'Me Myself').user }] });
    });
    expect(screen.queryByRole('status', { name: 'Loading members' })).toBeNull();
    const first =
      above === 'region'
        ? screen.getByRole('region', { name: 'Members' })
        : screen.getByRole('alert');
    for (const control of [
      screen.getByRole('textbox', { name: 'What this channel is for' }),
      screen.getByRole('radio', { name: 'Mute' }),
      screen.getByRole('switch', { name: 'Hide from my list' }),
      screen.getByRole('button', { name: 'Leave channel' }),
    ]) {
      expect(follows(first, control)).toBe(true);
    }
  });

  it('keeps the settings in place while the members are read again', async () => {
    const channel = aChannel({ id: 'details-reload', name: 'side-room', kind: 'private' });
    const fake = spaceWrapper({
      channels: [channel],
      members: [aMember('me', 'Me Myself'), aMember('u2', 'Ana Lima')],
    });
    fake.services.chat.get.mockResolvedValue({ members: [{ user: aMember('me', 'Me').user }] });
    render(<ChannelDetails channel={channel} selfId="me" />, { wrapper: fake.wrapper });
    const leave = await screen.findByRole('button', { name: 'Leave channel' });
    let answer: (value: unknown) => void = () => {};
    fake.services.chat.get.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    fake.services.chat.post.mockResolvedValue({});
    await act(async () => screen.getByRole('button', { name: 'Add people' }).click());
    await act(async () => screen.getByRole('button', { name: 'Add Ana Lima' }).click());
    expect(screen.getByRole('button', { name: 'Leave channel' })).toBe(leave);
    await act(async () => answer({ members: [] }));
    expect(screen.getByRole('button', { name: 'Leave channel' })).toBe(leave);
  });
});
