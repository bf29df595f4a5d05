// What "Join space" sends for the text a person pasted or typed.

/** The chat call that joins a space. */
export type JoinRequest =
  | { path: '/invites/accept'; body: { token: string } }
  | { path: '/spaces/join'; body: { inviteCode: string } };

/**
 * An invite link's `invite=` token (URL-decoded) wins; else a `join=` code as it stands; else
 * the trimmed text is the code.
 */
export function joinRequest(text: string): JoinRequest {
  const invite = /[?&]invite=([^&\s]+)/.exec(text)?.[1];
  if (invite !== undefined) return { path: '/invites/accept', body: { token: decode(invite) } };
  const code = /[?&]join=([^&\s]+)/.exec(text)?.[1];
  return { path: '/spaces/join', body: { inviteCode: code ?? text.trim() } };
}

/** Decodes a URL component, keeping the text as it is when it is not validly encoded. */
function decode(value: string): string {
  try {
    return decodeURIComponent(value);
  } catch {
    return value;
  }
}
