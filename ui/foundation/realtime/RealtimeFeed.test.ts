import { describe, expect, it, vi } from 'vitest';
import { RealtimeFeed } from './RealtimeFeed';
import { FakeBackend, settle } from './fakeBackend';

function setup() {
  const backend = new FakeBackend();
  return { backend, feed: new RealtimeFeed(backend) };
}

const topic = 'channel:c1';

describe('RealtimeFeed.subscribe', () => {
  it('shares one joined channel between two listeners; the second is ready at once', async () => {
    const { backend, feed } = setup();
    const first = { onEvent: vi.fn(), onReady: vi.fn() };
    const second = { onEvent: vi.fn(), onReady: vi.fn() };
    const leaveFirst = feed.subscribe(topic, first);
    await settle();
    backend.last(topic).report('SUBSCRIBED');
    expect(first.onReady).toHaveBeenCalledTimes(1);

    feed.subscribe(topic, second);
    expect(second.onReady).toHaveBeenCalledTimes(1);
    expect(backend.channelsFor(topic)).toHaveLength(1);

    leaveFirst();
    await settle();
    backend.last(topic).send('message.created', { id: 'm1' });
    expect(first.onEvent).not.toHaveBeenCalled();
    expect(second.onEvent).toHaveBeenCalledWith('message.created', { id: 'm1' });
    expect(backend.held.size).toBe(1);
  });

  it('keeps the channel joined when the last listener leaves and one comes back in the same turn', async () => {
    const { backend, feed } = setup();
    const leave = feed.subscribe(topic, {});
    await settle();
    backend.last(topic).report('SUBSCRIBED');
    leave();
    const onReady = vi.fn();
    feed.subscribe(topic, { onReady });
    await settle();
    expect(onReady).toHaveBeenCalledTimes(1);
    expect(backend.channelsFor(topic)).toHaveLength(1);
    expect(feed.entry(topic)?.stopped).toBe(false);
  });

  it('closes and forgets a topic one turn after its last listener leaves', async () => {
    const { backend, feed } = setup();
    const leave = feed.subscribe(topic, {});
    await settle();
    leave();
    leave();
    expect(feed.entry(topic)).toBeDefined();
    await settle();
    expect(feed.entry(topic)).toBeUndefined();
    expect(backend.held.size).toBe(0);
  });
});

describe('RealtimeFeed join failures', () => {
  it.each(['Unauthorized', 'not authorised to join', 'Permission denied', 'Forbidden topic'])(
    'stops the topic after one refusal reading %j',
    async (message) => {
      const { backend, feed } = setup();
      feed.subscribe(topic, {});
      await settle();
      backend.last(topic).report('CHANNEL_ERROR', message);
      expect(feed.entry(topic)).toMatchObject({ stopped: true, failures: 1, channel: null });
    },
  );

  it('tells the link report of joins and lost links, but not of refusals', async () => {
    const backend = new FakeBackend();
    const link = { report: vi.fn() };
    const feed = new RealtimeFeed(backend, link);
    feed.subscribe(topic, {});
    feed.subscribe('space:s1', {});
    await settle();
    backend.last(topic).report('CHANNEL_ERROR', 'socket closed');
    backend.last('space:s1').report('CHANNEL_ERROR', 'Unauthorized');
    expect(link.report.mock.calls).toEqual([['feed-lost']]);
    backend.last(topic).report('SUBSCRIBED');
    expect(link.report).toHaveBeenLastCalledWith('reached');
  });

  it('stays joining through five time-outs and resets the count on success', async () => {
    const { backend, feed } = setup();
    const onReady = vi.fn();
    feed.subscribe(topic, { onReady });
    await settle();
    const channel = backend.last(topic);
    for (let i = 0; i < 5; i++) channel.report('TIMED_OUT');
    expect(feed.entry(topic)).toMatchObject({ stopped: false, failures: 5 });
    channel.report('SUBSCRIBED');
    expect(feed.entry(topic)).toMatchObject({ stopped: false, failures: 0, joined: true });
    expect(onReady).toHaveBeenCalledTimes(1);
  });

  it('stops after six consecutive failures and ignores later reports of that channel', async () => {
    const { backend, feed } = setup();
    const onReady = vi.fn();
    feed.subscribe(topic, { onReady });
    await settle();
    const channel = backend.last(topic);
    for (let i = 0; i < 3; i++) channel.report('TIMED_OUT');
    for (let i = 0; i < 3; i++) channel.report('CHANNEL_ERROR', 'socket closed');
    expect(feed.entry(topic)).toMatchObject({ stopped: true, failures: 6 });
    channel.report('SUBSCRIBED');
    expect(onReady).not.toHaveBeenCalled();
    expect(feed.entry(topic)?.joined).toBe(false);
  });

  it('ignores statuses other than joins and failures', async () => {
    const { backend, feed } = setup();
    feed.subscribe(topic, {});
    await settle();
    backend.last(topic).report('CLOSED');
    expect(feed.entry(topic)).toMatchObject({ stopped: false, failures: 0 });
  });
});

describe('RealtimeFeed.resumeStopped', () => {
  it('rejoins only stopped topics, with their failure counts reset', async () => {
    const { backend, feed } = setup();
    const onReady = vi.fn();
    feed.subscribe('channel:a', { onReady });
    feed.subscribe('channel:b', {});
    await settle();
    backend.last('channel:a').report('CHANNEL_ERROR', 'Unauthorized');
    backend.last('channel:b').report('SUBSCRIBED');
    feed.resumeStopped();
    await settle();
    expect(feed.entry('channel:a')).toMatchObject({ stopped: false, failures: 0 });
    expect(backend.channelsFor('channel:a')).toHaveLength(2);
    expect(backend.channelsFor('channel:b')).toHaveLength(1);
    backend.last('channel:a').report('SUBSCRIBED');
    expect(onReady).toHaveBeenCalledTimes(1);
  });
});

describe('RealtimeFeed.restartAll', () => {
  it('makes every open topic leave and rejoin, each then reporting ready', async () => {
    const { backend, feed } = setup();
    const ready = { a: vi.fn(), b: vi.fn() };
    feed.subscribe('space:s1', { onReady: ready.a });
    feed.subscribe('user:u1', { onReady: ready.b });
    await settle();
    backend.last('space:s1').report('SUBSCRIBED');
    backend.last('user:u1').report('SUBSCRIBED');
    const [oldA, oldB] = [backend.last('space:s1'), backend.last('user:u1')];
    feed.restartAll();
    await settle();
    expect(backend.held.has(oldA) || backend.held.has(oldB)).toBe(false);
    backend.last('space:s1').report('SUBSCRIBED');
    backend.last('user:u1').report('SUBSCRIBED');
    expect([ready.a.mock.calls.length, ready.b.mock.calls.length]).toEqual([2, 2]);
    expect(backend.created).toHaveLength(4);
  });

  it('never creates a new channel while the previous one is still being removed', async () => {
    const { backend, feed } = setup();
    feed.subscribe(topic, {});
    await settle();
    let open!: () => void;
    backend.removalGate = new Promise((resolve) => (open = resolve));
    feed.restartAll();
    await settle();
    expect(backend.channelsFor(topic)).toHaveLength(1);
    open();
    await settle();
    expect(backend.channelsFor(topic)).toHaveLength(2);
  });

  it('abandons a superseded start so only the newest installs a channel', async () => {
    const { backend, feed } = setup();
    feed.subscribe(topic, {});
    feed.restartAll();
    feed.restartAll();
    await settle();
    expect(backend.channelsFor(topic)).toHaveLength(1);
    expect(feed.entry(topic)?.channel).toBe(backend.last(topic));
  });

  it('tears down a channel whose removal failed', async () => {
    const { backend, feed } = setup();
    const leave = feed.subscribe(topic, {});
    await settle();
    backend.failRemovals = true;
    leave();
    await settle();
    await settle();
    expect(backend.last(topic).tornDown).toBe(true);
  });
});
