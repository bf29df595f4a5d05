// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { Role } from '../../foundation/space/types';
import { aMessage } from '../timeline/testMessages';
import { canDeleteMessage, offersAny, rowActions, type Viewer } from './actionRules';

const roles: Record<string, Role> = { own: 'owner', adm: 'admin', mem: 'member', gst: 'guest' };
const viewer = (selfId: string): Viewer => ({
  selfId,
  selfRole: roles[selfId] ?? null,
  roleOf: (id) => roles[id] ?? null,
});
const channel = { canReact: true, opensThreads: true, hasComposer: true };
const thread = { canReact: true, opensThreads: false, hasComposer: true };

describe('canDeleteMessage', () => {
  it.each([
    ['an owner, an owner', 'own', 'own', true],
    ['an owner, an admin', 'own', 'adm', true],
    ['an owner, a member', 'own', 'mem', true],
    ['an admin, a member', 'adm', 'mem', true],
    ['an admin, a former member', 'adm', 'left', true],
    ['an admin, an owner', 'adm', 'own', false],
    ['an admin, their own', 'adm', 'adm', true],
    ['a member, their own', 'mem', 'mem', true],
    ['a member, an admin', 'mem', 'adm', false],
    ['a member, another member', 'mem', 'gst', false],
    ['a guest, their own', 'gst', 'gst', true],
  ])('%s', (_name, self, author, expected) => {
    expect(canDeleteMessage(aMessage({ id: 'm', user_id: author }), viewer(self))).toBe(expected);
  });
});

describe('rowActions', () => {
  it.each([
    ['own message in a channel', { user_id: 'mem' }, channel, 'react reply quote edit delete'],
    ['own message in a thread', { user_id: 'mem' }, thread, 'react quote edit delete'],
    ["someone else's message", { user_id: 'adm' }, channel, 'react reply quote'],
    ['own files-only message', { user_id: 'mem', body: '' }, channel, 'react reply quote delete'],
    [
      'own message without a composer',
      { user_id: 'mem' },
      { ...channel, hasComposer: false },
      'react reply delete',
    ],
    [
      'own message where reacting is not allowed',
      { user_id: 'mem' },
      { ...channel, canReact: false },
      'reply quote edit delete',
    ],
    ['own deleted message', { user_id: 'mem', deleted_at: '2026-01-05T11:00:00Z' }, channel, ''],
  ])('%s', (_name, fields, view, expected) => {
    const actions = rowActions(aMessage({ id: 'm', ...fields }), viewer('mem'), view);
    const offered = Object.entries(actions)
      .filter(([, on]) => on)
      .map(([name]) => name)
      .join(' ');
    expect(offered).toBe(expected);
    expect(offersAny(actions)).toBe(expected !== '');
  });
});
