#pragma once

#include <string>
#include <string_view>

#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

// Invite codes are typed and read aloud, so they use twelve symbols of Crockford's base 32
// (no I, L, O or U) in three groups of four: "K7M3-QX9P-2HJD". They travel unencoded in a
// link's `join=` parameter, which these symbols and the hyphen survive.

/// A new random invite code in its canonical form.
std::string make_invite_code();

/// The canonical form of a typed code (case, spaces and hyphens ignored; O read as 0, I and L
/// as 1), refused when it cannot be a code.
Checked<std::string> check_invite_code(std::string_view typed);

/// The refusal for a well-formed code that no space has (any more).
Refusal unknown_invite_code();

/// A new random token for an e-mailed invitation link: 32 random bytes in unpadded base64url.
std::string make_invite_token();

/// The refusal for an e-mailed invitation token that is unknown, used or revoked.
Refusal unknown_invite_token();

}  // namespace banterly::chat::rules
