import { currentAccessToken } from '../session/backend';
import { supabase } from '../session/dataClient';
import { pageConnection } from '../connection/pageConnection';
import { RealtimeFeed, type FeedChannel } from './RealtimeFeed';

/** The page's one realtime registry, over the backend client's private broadcast channels. */
export const realtimeFeed = new RealtimeFeed(
  {
    reauthorise: async () => {
      await supabase.realtime.setAuth(await currentAccessToken());
    },
    channel: (topic) => supabase.channel(topic, { config: { private: true } }),
    removeChannel: (channel) =>
      supabase.removeChannel(channel as ReturnType<typeof supabase.channel>),
    getChannels: () => supabase.getChannels() as FeedChannel[],
  },
  pageConnection,
);

// A heartbeat answered proves the link even while no topic is rejoining; one that times out
// means the socket is gone.
supabase.realtime.onHeartbeat((status) => {
  if (status === 'ok') pageConnection.report('reached');
  else if (status === 'timeout') pageConnection.report('feed-lost');
});
