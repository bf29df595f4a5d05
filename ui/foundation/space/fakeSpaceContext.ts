import type { SpaceContextValue } from './SpaceContext';

/** A space context value for screen tests: an empty, loaded space "s1" with inert operations. */
export function fakeSpaceContext(overrides: Partial<SpaceContextValue> = {}): SpaceContextValue {
  return {
    spaceId: 's1',
    space: null,
    mySpaces: [],
    role: 'member',
    hubs: [],
    channels: [],
    members: [],
    loading: false,
    error: null,
    gone: false,
    unreadNotifications: 0,
    setUnreadNotifications: () => {},
    refresh: async () => {},
    setReadingChannel: () => {},
    markChannelRead: () => {},
    patchChannel: () => {},
    ...overrides,
  };
}
