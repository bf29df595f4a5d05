import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { SessionContext } from '../../foundation/session/SessionContext';
import { SpaceContext, type SpaceContextValue } from '../../foundation/space/SpaceContext';
import { fakeSpaceContext } from '../../foundation/space/fakeSpaceContext';
import type { Channel, SpaceMember } from '../../foundation/space/types';
import { fakeServices } from './testServices';
import type { Message } from './types';

/** A space member for tests. */
export function aMember(id: string, name: string, role: SpaceMember['role'] = 'member') {
  return { user: { id, full_name: name, email: `${id}@example.test`, avatar_url: null }, role };
}

/** A channel for tests. */
export function aChannel(fields: Partial<Channel> & Pick<Channel, 'id'>): Channel {
  return {
    name: fields.id,
    kind: 'public',
    hub_id: null,
    topic: null,
    is_member: true,
    hidden: false,
    unread_count: 0,
    last_message_at: null,
    sort_position: null,
    created_by: 'me',
    ...fields,
  };
}

/** Providers around a conversation screen: router, session of "me", a space and a fake backend. */
export function spaceWrapper(options: {
  stored?: Message[];
  channels?: Channel[];
  members?: SpaceMember[];
  space?: Partial<SpaceContextValue>;
}) {
  const fake = fakeServices(options.stored ?? []);
  const space: SpaceContextValue = fakeSpaceContext({
    role: 'member',
    channels: options.channels ?? [aChannel({ id: 'c1', name: 'general' })],
    members: options.members ?? [aMember('me', 'Me Myself'), aMember('u2', 'Ana Lima')],
    ...options.space,
  });
  const session = { user: { id: 'me' } } as never;
  const Fake = fake.wrapper;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <MemoryRouter>
      <SessionContext.Provider value={{ session, loading: false }}>
        <SpaceContext.Provider value={space}>
          <Fake>{children}</Fake>
        </SpaceContext.Provider>
      </SessionContext.Provider>
    </MemoryRouter>
  );
  return { ...fake, wrapper, space };
}
