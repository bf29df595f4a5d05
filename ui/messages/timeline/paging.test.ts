// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { cursorFilter, isJumpTarget, jumpPageOutcome, mergeReloadedPage } from './paging';
import { aMessage } from './testMessages';

const at = (minute: number) => `2026-01-05T10:${String(minute).padStart(2, '0')}:00.000Z`;

describe('cursorFilter', () => {
  it.each([
    [
      'lt',
      'created_at.lt."2026-01-05T10:00:00.000Z",and(created_at.eq."2026-01-05T10:00:00.000Z",id.lt.9b2e-41)',
    ],
    [
      'gt',
      'created_at.gt."2026-01-05T10:00:00.000Z",and(created_at.eq."2026-01-05T10:00:00.000Z",id.gt.9b2e-41)',
    ],
  ] as const)('builds the %s filter', (op, expected) => {
    expect(cursorFilter({ id: '9b2e-41', created_at: at(0) }, op)).toBe(expected);
  });

  it('quotes an id that could add filter terms of its own', () => {
    expect(cursorFilter({ id: 'x),id.neq.(y"', created_at: at(0) }, 'lt')).toBe(
      'created_at.lt."2026-01-05T10:00:00.000Z",and(created_at.eq."2026-01-05T10:00:00.000Z",id.lt."x),id.neq.(y\\"")',
    );
  });
});

describe('mergeReloadedPage', () => {
  const loaded = [aMessage({ id: 'old', created_at: at(1) })];
  const page = [aMessage({ id: 'new', created_at: at(9) })];
  it.each([
    ['merges a page that says there is no more', loaded, page, false, ['new', 'old']],
    ['merges into an empty list', [], page, true, ['new']],
    [
      'merges a page that overlaps what is loaded',
      loaded,
      [...page, loaded[0]!],
      true,
      ['new', 'old'],
    ],
    ['replaces the list when more than a page arrived since', loaded, page, true, ['new']],
  ])('%s', (_name, list, newest, hasMore, expected) => {
    expect(mergeReloadedPage(list, newest, hasMore).map((m) => m.id)).toEqual(expected);
  });
});

describe('jumpPageOutcome', () => {
  const target = { id: 't', created_at: at(5) };
  it.each([
    ['finds the target on the page', [aMessage({ id: 't', created_at: at(5) })], true, 'found'],
    ['gives up on an empty page', [], true, 'gone'],
    ['gives up when there is no more', [aMessage({ id: 'a', created_at: at(9) })], false, 'gone'],
    [
      'gives up when the page went past the target',
      [aMessage({ id: 'a', created_at: at(4) })],
      true,
      'gone',
    ],
    [
      'reads on while the target may be older',
      [aMessage({ id: 'a', created_at: at(6) })],
      true,
      'continue',
    ],
  ] as const)('%s', (_name, page, hasMore, expected) => {
    expect(jumpPageOutcome(page, target, hasMore)).toBe(expected);
  });
});

describe('isJumpTarget', () => {
  it.each([
    [null, false],
    [aMessage({ id: 'a' }), true],
    [aMessage({ id: 'a', channel_id: 'other' }), false],
    [aMessage({ id: 'a', parent_id: 'root' }), false],
  ])('%#', (message, expected) => {
    expect(isJumpTarget(message, 'c1')).toBe(expected);
  });
});
