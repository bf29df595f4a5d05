import { currentAccessToken } from '../session/backend';
import { pageConnection } from '../connection/pageConnection';
import { RealtimeFeed, type FeedChannel } from './RealtimeFeed';

type DataClient = (typeof import('../session/dataClient'))['supabase'];

let client: DataClient | null = null;
let loading: Promise<DataClient> | null = null;

/**
 * The backend library's realtime client, loaded on the first join rather than with the frame:
 * the frame paints from the cache before any topic is joined.
 */
function loadClient(): Promise<DataClient> {
  loading ??= import('../session/dataClient').then(
    ({ supabase }) => {
      client = supabase;
      // A heartbeat answered proves the link even while no topic is rejoining; one that times
      // out means the socket is gone.
      supabase.realtime.onHeartbeat((status) => {
        if (status === 'ok') pageConnection.report('reached');
        else if (status === 'timeout') pageConnection.report('feed-lost');
      });
      return supabase;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

/** A channel standing in for one the unloaded client could not make: its join fails. */
function unloadedChannel(): FeedChannel {
  return {
    on: () => undefined,
    subscribe: (callback) => callback('CHANNEL_ERROR', new Error('The live feed could not load.')),
    teardown: () => undefined,
  };
}

/** The page's one realtime registry, over the backend client's private broadcast channels. */
export const realtimeFeed = new RealtimeFeed(
  {
    // Every join reauthorises first, so the client is loaded before any channel is made.
    reauthorise: async () => {
      const supabase = await loadClient();
      await supabase.realtime.setAuth(await currentAccessToken());
    },
    channel: (topic) =>
      client ? client.channel(topic, { config: { private: true } }) : unloadedChannel(),
    removeChannel: async (channel) => {
      if (client) await client.removeChannel(channel as ReturnType<DataClient['channel']>);
    },
    getChannels: () => (client ? (client.getChannels() as FeedChannel[]) : []),
  },
  pageConnection,
);
