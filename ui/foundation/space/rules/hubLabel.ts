import type { Hub } from '../types';

/** The label of a hub: its name, followed by " · Private" for a private hub. */
export function hubLabel(hub: Pick<Hub, 'name' | 'visibility'>): string {
  return hub.visibility === 'private' ? `${hub.name} · Private` : hub.name;
}
