import { describe, expect, it } from 'vitest';
import type { Role, SpaceMember } from '../../foundation/space/types';
import { filterPeople, secondLine } from './peopleFilter';

function member(id: string, fullName: string | null, email: string | null, role: Role = 'member') {
  return { user: { id, full_name: fullName, email, avatar_url: null }, role } satisfies SpaceMember;
}

const people = [
  member('1', 'Zoë Brandt', 'zoe@example.com'),
  member('2', 'Ana Lima', 'ana@lumen.io'),
  member('3', null, 'bob@example.com'),
  member('4', 'Émile Zola', null),
];

describe('filterPeople', () => {
  it.each([
    ['', ['Ana Lima', 'bob@example.com', 'Émile Zola', 'Zoë Brandt']],
    ['zoe', ['Zoë Brandt']],
    ['EMILE', ['Émile Zola']],
    ['lima lumen', ['Ana Lima']],
    ['lumen lima', ['Ana Lima']],
    ['ana example', []],
    ['example', ['bob@example.com', 'Zoë Brandt']],
    ['nobody', []],
  ])('filter %j finds %j', (filter, names) => {
    expect(filterPeople(people, filter).map((m) => m.user.full_name ?? m.user.email)).toEqual(
      names,
    );
  });
});

describe('secondLine', () => {
  it('shows the address only under a full name', () => {
    expect(people.map(secondLine)).toEqual(['zoe@example.com', 'ana@lumen.io', null, null]);
  });
});
