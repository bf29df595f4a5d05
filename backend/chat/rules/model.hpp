#pragma once

#include <optional>
#include <string_view>

namespace banterly::chat::rules {

/// A person's role in a space; "owner" and "admin" are the space's managers.
enum class Role { Owner, Admin, Member, Guest };

/// Whether the person acted upon is the caller themselves.
enum class Subject { Self, Other };

/// Whether the caller made the thing in question (a hub, a channel, a message).
enum class Authorship { Creator, NotCreator };

/// Whether a person belongs to a channel or hub.
enum class Membership { Member, NotMember };

/// The three kinds of channel: public, private, and a direct conversation between two people.
enum class ChannelKind { Public, Private, Direct };

/// Who sees a hub: public hubs are seen by everyone in the space but guests.
enum class Visibility { Public, Private };

/// Whether a message is a top-level message of its channel or a reply in a thread.
enum class Place { Channel, Thread };

/// The role named by a stored or sent text ("owner", "admin", "member", "guest"), if any.
std::optional<Role> parse_role(std::string_view text);

/// The stored text of a role, e.g. "admin".
std::string_view role_name(Role role);

/// True for the space's managers, "owner" and "admin".
bool is_manager(Role role);

/// The channel kind of a stored `kind`: "dm", "private", and anything else counts as public.
ChannelKind parse_channel_kind(std::string_view text);

/// The stored text of a channel kind: "public", "private" or "dm".
std::string_view channel_kind_name(ChannelKind kind);

/// The hub visibility named by "public" or "private", if any.
std::optional<Visibility> parse_visibility(std::string_view text);

/// The stored text of a hub visibility.
std::string_view visibility_name(Visibility visibility);

}  // namespace banterly::chat::rules
