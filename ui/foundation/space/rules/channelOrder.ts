import type { Channel } from '../types';

const collator = new Intl.Collator();

type Ordered = Pick<Channel, 'sort_position' | 'is_member' | 'name'>;

/**
 * Compares two channels for a hub's list: chosen positions first (smaller first), then
 * channels the user belongs to, then by name in the locale's alphabetical order.
 */
export function channelOrder(a: Ordered, b: Ordered): number {
  const pa = a.sort_position ?? null;
  const pb = b.sort_position ?? null;
  if (pa !== null && pb !== null && pa !== pb) return pa - pb;
  if ((pa === null) !== (pb === null)) return pa !== null ? -1 : 1;
  if (a.is_member !== b.is_member) return a.is_member ? -1 : 1;
  return collator.compare(a.name ?? '', b.name ?? '');
}
