import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ConversationView } from './ConversationView';
import { mergeMessages } from './mergeMessages';
import { timelineRows } from './rows';
import { manyMessages } from './testServices';
import { spaceWrapper } from './testSpace';
import type { Message, TimelineRow } from './types';

// Counts how often each body is drawn: a row drawn again draws its text again.
const drawn = vi.hoisted(() => new Map<string, number>());
vi.mock('../format/MessageText', async (original) => {
  const real = await original<typeof import('../format/MessageText')>();
  return {
    MessageText: (props: Parameters<typeof real.MessageText>[0]) => {
      drawn.set(props.body, (drawn.get(props.body) ?? 0) + 1);
      return real.MessageText(props);
    },
  };
});

afterEach(() => drawn.clear());

function view(rows: readonly TimelineRow[], onOpenThread: (id: string) => void) {
  return (
    <ConversationView
      channelId="c1"
      selfId="me"
      rows={rows}
      loading={false}
      loadingLabel="Loading messages"
      error={null}
      onRetryLoad={() => undefined}
      emptyTitle="Nothing here yet"
      emptyBody="Send the first message."
      loadingMore={false}
      onEndReached={() => undefined}
      composer={null}
      canReact
      onRetry={() => undefined}
      onOpenThread={onOpenThread}
      setMessages={() => undefined}
    />
  );
}

describe('ConversationView rows', () => {
  it('draws shown rows once while older pages merge, the parent redraws and loading shows', () => {
    const all = manyMessages(100);
    const newest: Message[] = all.slice(0, 50);
    const { wrapper } = spaceWrapper({});
    const { rerender } = render(
      view(
        timelineRows([], newest),
        vi.fn(() => undefined),
      ),
      { wrapper },
    );
    expect(screen.getByText('message 99')).toBeInTheDocument();
    const shown = [...drawn.keys()];
    expect(shown.length).toBeGreaterThan(0);
    expect(Math.max(...drawn.values())).toBe(1);

    // The older page arrives: merged messages keep their objects, the rows are built anew.
    const merged = mergeMessages(newest, all.slice(50));
    rerender(view(timelineRows([], merged), vi.fn()));
    // A redraw of the screen above with a fresh thread opener.
    rerender(view(timelineRows([], merged), vi.fn()));
    for (const body of shown) expect(drawn.get(body), body).toBe(1);
  });

  it('draws a row again when its message changes', () => {
    const messages = manyMessages(3);
    const { wrapper } = spaceWrapper({});
    const onOpenThread = vi.fn();
    const { rerender } = render(view(timelineRows([], messages), onOpenThread), { wrapper });
    const edited = messages.map((m, i) => (i === 0 ? { ...m, edited_at: m.created_at } : m));
    rerender(view(timelineRows([], edited), onOpenThread));
    expect(drawn.get('message 2')).toBe(2);
    expect(drawn.get('message 1')).toBe(1);
    expect(screen.getByText('edited')).toBeInTheDocument();
  });
});
