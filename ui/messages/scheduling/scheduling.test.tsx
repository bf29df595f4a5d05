import { act, render, renderHook, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import type { ScheduledMessage } from '../../foundation/chat/records';
import { Composer } from '../composer/Composer';
import { spaceWrapper } from '../timeline/testSpace';
import { ScheduleButton } from './ScheduleButton';
import { useScheduledMessages } from './useScheduledMessages';

const entry = (
  fields: Partial<ScheduledMessage> & Pick<ScheduledMessage, 'id'>,
): ScheduledMessage => ({
  channel_id: 'c1',
  parent_id: null,
  in_thread: false,
  body: 'Launch',
  emphasis: null,
  send_at: new Date(Date.now() + 3_600_000).toISOString(),
  failed_reason: null,
  created_at: new Date().toISOString(),
  ...fields,
});

/** A channel composer whose chat service lists `stored` and answers posts with `post`. */
function renderComposer(
  stored: ScheduledMessage[],
  post: (path: string, body?: object) => Promise<unknown>,
) {
  const fake = spaceWrapper({});
  fake.services.chat.get.mockImplementation(async () => ({ scheduled: stored }));
  fake.services.chat.post.mockImplementation(post);
  render(
    <Composer
      placeholder="Message #general"
      onSend={() => undefined}
      parentId={null}
      inThread={false}
      channelId="c1"
      selfId="me"
    />,
    { wrapper: fake.wrapper },
  );
  return fake;
}

// A whole composer per case: slow on a busy machine, so these get more time than the default.
describe('scheduling from the composer', { timeout: 20000 }, () => {
  it('schedules the text for a preset and lists it above the composer', async () => {
    const { services } = renderComposer([], async (_path, body) => ({
      scheduled: entry({ id: 's1', body: 'See you', send_at: (body as { sendAt: string }).sendAt }),
    }));
    const schedule = screen.getByRole('button', { name: 'Schedule message' });
    expect(schedule).toBeDisabled();
    const field = screen.getByRole('textbox', { name: 'Message #general' });
    await userEvent.type(field, 'See you');
    await userEvent.click(schedule);
    const sheet = await screen.findByRole('dialog', { name: 'Schedule message' });
    await userEvent.click(within(sheet).getByRole('button', { name: 'In 1 hour' }));
    expect(field).toHaveValue('');
    expect(
      await screen.findByRole('button', {
        name: /^1 scheduled message · next Today at|^1 scheduled message · next Tomorrow at/,
      }),
    ).toBeInTheDocument();
    const [path, body] = services.chat.post.mock.calls[0]!;
    expect(path).toBe('/channels/c1/scheduled');
    expect(body).toMatchObject({ body: 'See you', mentionUserIds: [] });
    const sendAt = Date.parse((body as { sendAt: string }).sendAt);
    expect(sendAt - Date.now()).toBeGreaterThan(59 * 60_000);
  });

  it("puts the text back with the service's reason when scheduling fails", async () => {
    renderComposer([], async () => {
      throw new Error('That time is too far ahead.');
    });
    const field = screen.getByRole('textbox', { name: 'Message #general' });
    await userEvent.type(field, 'Later');
    await userEvent.click(screen.getByRole('button', { name: 'Schedule message' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Custom time…' }));
    await userEvent.click(screen.getByRole('button', { name: 'Tomorrow' }));
    expect(screen.getByRole('button', { name: 'Pick a time' })).toBeDisabled();
    await userEvent.click(
      within(screen.getByRole('group', { name: 'Time' })).getAllByRole('button')[20]!,
    );
    await userEvent.click(screen.getByRole('button', { name: /^Schedule for Tomorrow at / }));
    expect(await screen.findByText('That time is too far ahead.')).toBeInTheDocument();
    expect(field).toHaveValue('Later');
    expect(screen.queryByRole('button', { name: /scheduled message/ })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(screen.queryByText('That time is too far ahead.')).toBeNull();
  });

  it('shows a failed entry with its reason and takes it back into the composer with its prefix', async () => {
    const failed = entry({ id: 's9', emphasis: 'banner', failed_reason: 'You left the channel.' });
    const { services } = renderComposer([failed], async () => ({}));
    const bar = await screen.findByRole('button', {
      name: '1 scheduled message · 1 not sent. Show scheduled messages',
    });
    await userEvent.click(bar);
    const list = await screen.findByRole('dialog', { name: 'Scheduled messages' });
    expect(within(list).getByRole('alert')).toHaveTextContent('Not sent. You left the channel.');
    await userEvent.click(within(list).getByRole('button', { name: 'Edit scheduled message' }));
    const field = screen.getByRole('textbox', { name: 'Message #general' });
    await waitFor(() => expect(field).toHaveValue('!! Launch'));
    expect(services.chat.post).toHaveBeenCalledWith('/scheduled/s9/delete', {});
    expect(screen.queryByRole('button', { name: /scheduled message/ })).toBeNull();
  });

  it('refuses to schedule while attachments are listed', () => {
    render(<ScheduleButton available uploadsListed onChoose={() => undefined} />);
    expect(
      screen.getByRole('button', {
        name: 'Schedule message (text only, remove attachments first)',
      }),
    ).toBeDisabled();
  });
});

describe('useScheduledMessages', () => {
  it('schedules "!!" in a thread as a highlight and keeps only that thread\'s entries', async () => {
    const fake = spaceWrapper({});
    fake.services.chat.get.mockImplementation(async () => ({
      scheduled: [entry({ id: 'top' }), entry({ id: 'other', parent_id: 'r2', in_thread: true })],
    }));
    fake.services.chat.post.mockImplementation(() => new Promise(() => undefined));
    const { result } = renderHook(() => useScheduledMessages('c1', 'r1'), {
      wrapper: fake.wrapper,
    });
    await waitFor(() => expect(fake.services.chat.get).toHaveBeenCalled());
    expect(result.current.scheduled).toEqual([]);
    await act(async () => {
      void result.current.schedule('!! Big news', [], new Date(Date.now() + 7_200_000));
    });
    expect(result.current.scheduled).toMatchObject([
      { parent_id: 'r1', in_thread: true, body: 'Big news', emphasis: 'highlight' },
    ]);
    expect(result.current.scheduled[0]!.id).toMatch(/^pending-/);
    expect(fake.services.chat.post).toHaveBeenCalledWith(
      '/channels/c1/scheduled',
      expect.objectContaining({ body: '!! Big news', parentId: 'r1' }),
    );
  });
});
