#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/rules/model.hpp"
#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

/// Longest message text, in characters as the UI counts them (UTF-16 code units).
inline constexpr std::size_t kMessageBodyMaxLength = 10000;
/// Most files one message carries.
inline constexpr std::size_t kAttachmentsPerMessage = 10;

/// How a message stands out: not at all, as a highlight ("!") or as the channel banner ("!!").
enum class Emphasis { None, Highlight, Banner };

/// Whether a message is still shown or has become a tombstone.
enum class MessageState { Live, Deleted };

/// A message text split into its emphasis and the body stored without the prefix.
struct EmphasisSplit {
  Emphasis emphasis = Emphasis::None;
  std::string_view body;

  friend bool operator==(const EmphasisSplit&, const EmphasisSplit&) = default;
};

/// Reads the "!" / "!!" prefix: one or two marks at the very start, not followed by a third "!"
/// or "=", then optional spaces or tabs, then a visible character; anything else keeps its text.
EmphasisSplit parse_emphasis(std::string_view text);

/// The emphasis a message stores: a banner prefix in a thread gives a highlight.
Emphasis stored_emphasis(Emphasis emphasis, Place place);

/// The stored text of an emphasis, "highlight" or "banner"; none for no emphasis.
std::optional<std::string_view> emphasis_name(Emphasis emphasis);

/// A sent message text fits the length and, unless files come with it, is not blank.
Verdict check_message_body(std::string_view body, std::size_t attachment_count);

/// An edited text fits the length and is not blank.
Verdict check_edited_body(std::string_view body);

/// A list of ids sent under `field`: missing or null reads as empty, each entry must be an id,
/// and repeats are dropped keeping the first.
Checked<std::vector<std::string>> check_ids(const nlohmann::json& value, std::string_view field);

/// The `attachmentIds` of a message: a list of ids holding at most ten files.
Checked<std::vector<std::string>> check_attachment_ids(const nlohmann::json& value);

/// Most people one profiles call asks for.
inline constexpr std::size_t kProfilesPerCall = 100;

/// The `userIds` of a profiles call: a list of at most 100 ids.
Checked<std::vector<std::string>> check_profile_ids(const nlohmann::json& value);

/// Every mentioned id must name a person of the space.
Verdict check_mentions(const std::vector<std::string>& ids,
                       const std::function<bool(const std::string&)>& in_space);

/// Editing a message: its author, while it is not deleted.
Verdict can_edit_message(Subject author, MessageState state);

/// Deleting a message: its author; or an owner; or an admin when the author is no owner (an
/// author who left the space has no role and counts as no owner).
Verdict can_delete_message(Role actor, Subject author, std::optional<Role> author_role,
                           MessageState state);

}  // namespace banterly::chat::rules
