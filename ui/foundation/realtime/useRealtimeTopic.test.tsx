import { render } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { RealtimeFeed } from './RealtimeFeed';
import { FakeBackend, settle } from './fakeBackend';
import { useRealtimeTopic } from './useRealtimeTopic';

function Listener(props: { topic: string | null; feed: RealtimeFeed; onEvent: () => void }) {
  useRealtimeTopic(props.topic, { onEvent: props.onEvent }, props.feed);
  return null;
}

describe('useRealtimeTopic', () => {
  it('calls the latest handler, follows topic changes and leaves on unmount', async () => {
    const backend = new FakeBackend();
    const feed = new RealtimeFeed(backend);
    const [first, second] = [vi.fn(), vi.fn()];
    const view = render(<Listener topic="channel:a" feed={feed} onEvent={first} />);
    await settle();
    view.rerender(<Listener topic="channel:a" feed={feed} onEvent={second} />);
    backend.last('channel:a').send('message.deleted', { id: 'm1' });
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith('message.deleted', { id: 'm1' });

    view.rerender(<Listener topic={null} feed={feed} onEvent={second} />);
    await settle();
    expect(feed.entry('channel:a')).toBeUndefined();

    view.rerender(<Listener topic="channel:b" feed={feed} onEvent={second} />);
    await settle();
    expect(feed.entry('channel:b')).toBeDefined();
    view.unmount();
    await settle();
    expect(feed.entry('channel:b')).toBeUndefined();
  });
});
