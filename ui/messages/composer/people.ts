/** The fields of a person that the composer reads. */
export interface PersonProfile {
  id: string;
  full_name: string | null;
  email: string | null;
}

/** A member of the space, as the composer sees one. */
export interface SpacePerson {
  user: PersonProfile;
}

// FIXME: the shared display rule belongs in the UI foundation; use it once it lands.
/** The name a person is shown and mentioned by: full name, else e-mail, else "Someone". */
export function displayName(profile: PersonProfile | null | undefined): string {
  return profile?.full_name || profile?.email || 'Someone';
}
