import type { RouteObject } from 'react-router';

// The administration screens of a space, each loaded with its route so the first screen stays
// small.

/** The routes under `/s/:spaceId` that this folder's screens fill. */
export const spaceRoutes: RouteObject[] = [
  {
    path: 'new-channel',
    lazy: async () => ({
      Component: (await import('./channels/NewChannelScreen')).NewChannelScreen,
    }),
  },
  {
    path: 'new-conversation',
    lazy: async () => ({
      Component: (await import('./conversations/NewConversationScreen')).NewConversationScreen,
    }),
  },
  {
    path: 'people',
    lazy: async () => ({ Component: (await import('./people/PeopleScreen')).PeopleScreen }),
  },
  {
    path: 'settings',
    lazy: async () => ({
      Component: (await import('./settings/SpaceSettingsScreen')).SpaceSettingsScreen,
    }),
  },
  {
    path: 'hubs',
    lazy: async () => ({ Component: (await import('./hubs/HubListScreen')).HubListScreen }),
  },
  {
    path: 'hubs/:hubId',
    lazy: async () => ({ Component: (await import('./hubs/HubScreen')).HubScreen }),
  },
  {
    path: 'search',
    lazy: async () => ({ Component: (await import('./search/SearchScreen')).SearchScreen }),
  },
  {
    path: 'notifications',
    lazy: async () => ({ Component: (await import('./inbox/InboxScreen')).InboxScreen }),
  },
];
