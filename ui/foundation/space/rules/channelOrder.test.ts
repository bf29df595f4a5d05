import { describe, expect, it } from 'vitest';
import { channelOrder } from './channelOrder';

type Row = { name: string | null; sort_position: number | null; is_member: boolean };
const row = (name: string | null, sort_position: number | null = null, is_member = true): Row => ({
  name,
  sort_position,
  is_member,
});
const names = (rows: Row[]) => [...rows].sort(channelOrder).map((r) => r.name);

describe('channelOrder', () => {
  it.each<[string, Row[], (string | null)[]]>([
    ['smaller positions first', [row('a', 2), row('b', 0), row('c', 1)], ['b', 'c', 'a']],
    ['position 0 counts as chosen', [row('a'), row('b', 0)], ['b', 'a']],
    ['a positioned channel before an unpositioned one', [row('a', null), row('z', 7)], ['z', 'a']],
    ['equal positions by membership', [row('a', 1, false), row('b', 1, true)], ['b', 'a']],
    ['equal positions and membership by name', [row('b', 1), row('a', 1)], ['a', 'b']],
    ['members first without positions', [row('a', null, false), row('b', null, true)], ['b', 'a']],
    ['position beats membership', [row('a', null, true), row('b', 3, false)], ['b', 'a']],
    [
      'by name, ignoring case',
      [row('beta'), row('Alpha'), row('gamma')],
      ['Alpha', 'beta', 'gamma'],
    ],
    [
      'accented names in alphabetical order',
      [row('zulu'), row('émile'), row('echo')],
      ['echo', 'émile', 'zulu'],
    ],
    ['a missing name as empty', [row('a'), row(null)], [null, 'a']],
  ])('puts %s', (_, rows, expected) => {
    expect(names(rows)).toEqual(expected);
  });

  it('treats a missing position as none', () => {
    const missing = { name: 'a', is_member: true } as unknown as Row;
    expect(names([missing, row('b', 4)])).toEqual(['b', 'a']);
  });
});
