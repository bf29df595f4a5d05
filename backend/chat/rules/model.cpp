/*
 * Maps the rule enums to and from their stored texts. The role and visibility parsers return none
 * for unknown text, while parse_channel_kind falls back to public. is_manager defines the managers
 * that the hub, channel and message rules refer to.
 */
#include "chat/rules/model.hpp"

namespace banterly::chat::rules {

std::optional<Role> parse_role(std::string_view text) {
  if (text == "owner") return Role::Owner;
  if (text == "admin") return Role::Admin;
  if (text == "member") return Role::Member;
  if (text == "guest") return Role::Guest;
  return std::nullopt;
}

std::string_view role_name(Role role) {
  switch (role) {
    case Role::Owner:
      return "owner";
    case Role::Admin:
      return "admin";
    case Role::Member:
      return "member";
    case Role::Guest:
      return "guest";
  }
  // Reached only for a value outside the enumerators, which then reads as "guest".
  return "guest";
}

bool is_manager(Role role) { return role == Role::Owner || role == Role::Admin; }

ChannelKind parse_channel_kind(std::string_view text) {
  if (text == "dm") return ChannelKind::Direct;
  if (text == "private") return ChannelKind::Private;
  // Any text other than "dm" or "private", the empty text included, counts as public.
  return ChannelKind::Public;
}

std::string_view channel_kind_name(ChannelKind kind) {
  switch (kind) {
    case ChannelKind::Public:
      return "public";
    case ChannelKind::Private:
      return "private";
    case ChannelKind::Direct:
      return "dm";
  }
  return "public";
}

std::optional<Visibility> parse_visibility(std::string_view text) {
  if (text == "public") return Visibility::Public;
  if (text == "private") return Visibility::Private;
  return std::nullopt;
}

std::string_view visibility_name(Visibility visibility) {
  // Every value other than Private is named "public".
  return visibility == Visibility::Private ? "private" : "public";
}

}  // namespace banterly::chat::rules
