import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { ViewAbilities, Viewer } from '../actions/actionRules';
import { MessageRow, type RowHandlers } from './MessageRow';
import { aMessage } from './testMessages';
import type { TimelineRow } from './types';

const viewer: Viewer = { selfId: 'me', selfRole: 'member', roleOf: () => 'member' };
const abilities: ViewAbilities = { canReact: true, opensThreads: true, hasComposer: true };

function renderRow(fields: { user_id?: string; deleted_at?: string | null } = {}) {
  const handlers: RowHandlers = {
    react: vi.fn(),
    reply: vi.fn(),
    quote: vi.fn(),
    edit: vi.fn(),
    delete: vi.fn(),
  };
  const row: TimelineRow = {
    kind: 'sent',
    key: 'm1',
    message: aMessage({ id: 'm1', body: 'hello row', user_id: 'u2', ...fields }),
  };
  const view = render(
    <>
      <MessageRow
        row={row}
        dayLabel={null}
        grouped
        authorName="Ana Lima"
        mentionNames={[]}
        nameOf={() => 'Ana Lima'}
        onOpenProfile={vi.fn()}
        onMentionPress={vi.fn()}
        onRetry={vi.fn()}
        viewer={viewer}
        abilities={abilities}
        handlers={handlers}
      />
      <button type="button">Elsewhere</button>
    </>,
  );
  const article = view.container.querySelector('article') as HTMLElement;
  return { handlers, article };
}

const toolbarButton = (name: string) => screen.queryByRole('button', { name });

describe('MessageRow toolbar', () => {
  it('is built only while the pointer is over the row', async () => {
    const { article, handlers } = renderRow();
    expect(toolbarButton('Reply to Ana Lima')).toBeNull();
    expect(toolbarButton("Add a reaction to Ana Lima's message")).toBeNull();

    await userEvent.hover(article);
    await userEvent.click(within(article).getByRole('button', { name: 'Reply to Ana Lima' }));
    expect(handlers.reply).toHaveBeenCalledWith('m1');

    await userEvent.unhover(article);
    // The click left focus on the button, inside the row: the toolbar stays until focus leaves.
    expect(toolbarButton('Reply to Ana Lima')).not.toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Elsewhere' }));
    expect(toolbarButton('Reply to Ana Lima')).toBeNull();
  });

  it('is reached with the keyboard: focus on the row shows it, Tab walks its buttons', async () => {
    const { article, handlers } = renderRow({ user_id: 'me' });
    await userEvent.tab();
    expect(article).toHaveFocus();
    const names = within(article)
      .getAllByRole('button')
      .map((button) => button.getAttribute('aria-label'));
    expect(names).toEqual([
      "Add a reaction to Ana Lima's message",
      'Reply to Ana Lima',
      'Quote Ana Lima',
      'Edit message',
      'Delete message',
    ]);
    for (let i = 0; i < 4; i += 1) await userEvent.tab();
    expect(screen.getByRole('button', { name: 'Edit message' })).toHaveFocus();
    await userEvent.keyboard('{Enter}');
    expect(handlers.edit).toHaveBeenCalledTimes(1);
    await userEvent.tab();
    await userEvent.tab();
    expect(screen.getByRole('button', { name: 'Elsewhere' })).toHaveFocus();
    expect(toolbarButton('Edit message')).toBeNull();
  });

  it('stays while its reaction popover is open, and reacts', async () => {
    const { article, handlers } = renderRow();
    await userEvent.hover(article);
    await userEvent.click(
      screen.getByRole('button', { name: "Add a reaction to Ana Lima's message" }),
    );
    const picker = await screen.findByRole('group', { name: 'Choose a reaction' });
    await userEvent.unhover(article);
    expect(toolbarButton("Add a reaction to Ana Lima's message")).not.toBeNull();
    await userEvent.click(within(picker).getByRole('button', { name: 'React with 🎉' }));
    expect(handlers.react).toHaveBeenCalledWith(expect.objectContaining({ id: 'm1' }), '🎉');
    expect(screen.queryByRole('group', { name: 'Choose a reaction' })).toBeNull();
  });

  it('offers nothing on a deleted message, which takes no focus', async () => {
    const { article } = renderRow({ deleted_at: '2026-01-05T11:00:00.000Z' });
    expect(article).not.toHaveAttribute('tabindex');
    await userEvent.hover(article);
    expect(within(article).queryAllByRole('button')).toHaveLength(0);
  });
});
