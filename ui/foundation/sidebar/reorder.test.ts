import { describe, expect, it } from 'vitest';
import { dropOrder, dropSide, moveOrder } from './reorder';

const ids = ['a', 'b', 'c', 'd'];

describe('dropSide', () => {
  it.each([
    [10, 'before'],
    [20, 'before'],
    [21, 'after'],
  ] as const)('at y=%d over a box from 10 to 30 drops %s', (y, side) => {
    expect(dropSide(y, { top: 10, height: 20 })).toBe(side);
  });
});

describe('dropOrder', () => {
  it.each([
    ['a', 'c', 'after', ['b', 'c', 'a', 'd']],
    ['a', 'c', 'before', ['b', 'a', 'c', 'd']],
    ['d', 'a', 'before', ['d', 'a', 'b', 'c']],
    ['c', 'd', 'after', ['a', 'b', 'd', 'c']],
  ] as const)('drops %s %s %s', (dragged, target, side, expected) => {
    expect(dropOrder(ids, dragged, target, side)).toEqual(expected);
  });

  it.each([
    ['onto itself', 'b', 'b', 'after'],
    ['where it already is', 'a', 'b', 'before'],
    ['from another section', 'x', 'b', 'after'],
    ['onto another section', 'a', 'x', 'after'],
  ] as const)('changes nothing when dropped %s', (_name, dragged, target, side) => {
    expect(dropOrder(ids, dragged, target, side)).toBeNull();
  });
});

describe('moveOrder', () => {
  it.each([
    ['b', -1, ['b', 'a', 'c', 'd']],
    ['b', 1, ['a', 'c', 'b', 'd']],
    ['a', -1, null],
    ['d', 1, null],
    ['x', 1, null],
  ] as const)('moves %s by %d', (id, step, expected) => {
    expect(moveOrder(ids, id, step)).toEqual(expected);
  });
});
