import type { Profile } from '../types';
import { firstFilled } from './filled';

/** The name shown for a person: their full name, else their e-mail address, else "Someone". */
export function displayName(profile: Profile | null | undefined): string {
  return firstFilled(profile?.full_name, profile?.email) ?? 'Someone';
}
