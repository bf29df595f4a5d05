/*
 * Validates message text and the actions taken on messages. parse_emphasis reads a "!" or "!!"
 * prefix from the raw text, and stored_emphasis and emphasis_name turn the result into what is
 * stored. The body checks measure length in UTF-16 units and judge blankness after trimming.
 * check_ids underlies both the attachment and the profile id lists, which add their own caps after
 * repeats are dropped. The edit and delete checks refuse a deleted message before they look at who
 * is acting.
 */
#include "chat/rules/message_rules.hpp"

#include <algorithm>

#include "chat/rules/text.hpp"

namespace banterly::chat::rules {
namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Ids are version-4 style UUID texts: 8-4-4-4-12 hexadecimal digits.
bool is_id(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !is_hex(s[i])) return false;
  }
  return true;
}

const char* kTooLong = "Messages can be up to 10000 characters.";

}  // namespace

EmphasisSplit parse_emphasis(std::string_view text) {
  // Only leading "!" characters are counted; for example "!!!go" counts three marks and is left as
  // it is.
  std::size_t marks = 0;
  while (marks < text.size() && text[marks] == '!') ++marks;
  // A third mark, or "=" after the marks, means the text is not a prefix at all.
  if (marks == 0 || marks > 2) return {Emphasis::None, text};
  // For example "!=" or "!!=x" keeps no emphasis and its full text.
  if (marks < text.size() && text[marks] == '=') return {Emphasis::None, text};
  std::size_t start = marks;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  // Spaces or tabs after the marks are dropped from the stored body.
  std::string_view rest = text.substr(start);
  // At most four bytes are decoded, enough for one UTF-8 character. An empty rest or a leading
  // space means the marks stand alone, so "!" and "! " keep no emphasis, while "!! Launch" gives a
  // banner with the body "Launch".
  auto cps = decode_utf8(rest.substr(0, std::min<std::size_t>(rest.size(), 4)));
  if (cps.empty() || is_js_space(cps.front())) return {Emphasis::None, text};
  return {marks == 2 ? Emphasis::Banner : Emphasis::Highlight, rest};
}

Emphasis stored_emphasis(Emphasis emphasis, Place place) {
  // Threads have no banner, so the banner prefix is lowered to a highlight there.
  if (emphasis == Emphasis::Banner && place == Place::Thread) return Emphasis::Highlight;
  return emphasis;
}

std::optional<std::string_view> emphasis_name(Emphasis emphasis) {
  switch (emphasis) {
    case Emphasis::Highlight:
      return "highlight";
    case Emphasis::Banner:
      return "banner";
    case Emphasis::None:
      break;
  }
  return std::nullopt;
}

Verdict check_message_body(std::string_view body, std::size_t attachment_count) {
  if (utf16_length(body) > kMessageBodyMaxLength) return bad_request(kTooLong);
  // Files let a blank text through; blankness is judged on the trimmed text.
  if (trim_js(body).empty() && attachment_count == 0) {
    return bad_request("Write a message or attach a file.");
  }
  return Verdict::allow();
}

Verdict check_edited_body(std::string_view body) {
  if (utf16_length(body) > kMessageBodyMaxLength) return bad_request(kTooLong);
  if (trim_js(body).empty()) return bad_request("A message can't be empty.");
  return Verdict::allow();
}

Checked<std::vector<std::string>> check_ids(const nlohmann::json& value, std::string_view field) {
  std::vector<std::string> ids;
  // A null value reads as an empty list.
  if (value.is_null()) return ids;
  Refusal malformed = bad_request(std::string(field) + " must be a list of ids.");
  if (!value.is_array()) return malformed;
  for (const auto& entry : value) {
    if (!entry.is_string() || !is_id(entry.get_ref<const std::string&>())) return malformed;
    const auto& id = entry.get_ref<const std::string&>();
    // Repeats are skipped, so the ids keep the order of their first appearance.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  return ids;
}

Checked<std::vector<std::string>> check_attachment_ids(const nlohmann::json& value) {
  auto ids = check_ids(value, "attachmentIds");
  // The cap counts ids after repeats are dropped: eleven entries with one repeat give ten ids and
  // pass. A refusal from check_ids passes through unchanged.
  if (ids && ids->size() > kAttachmentsPerMessage) {
    return bad_request("A message can carry up to 10 files.");
  }
  return ids;
}

Checked<std::vector<std::string>> check_profile_ids(const nlohmann::json& value) {
  auto ids = check_ids(value, "userIds");
  if (ids && ids->size() > kProfilesPerCall) {
    return bad_request("Ask for at most 100 people at a time.");
  }
  return ids;
}

Verdict check_mentions(const std::vector<std::string>& ids,
                       const std::function<bool(const std::string&)>& in_space) {
  // An empty list of mentions is allowed.
  if (std::all_of(ids.begin(), ids.end(), in_space)) return Verdict::allow();
  return bad_request("You can only mention people in this space.");
}

Verdict can_edit_message(Subject author, MessageState state) {
  if (state == MessageState::Deleted) return conflict("This message was deleted.");
  if (author == Subject::Self) return Verdict::allow();
  return forbidden("Only the author can edit a message.");
}

Verdict can_delete_message(Role actor, Subject author, std::optional<Role> author_role,
                           MessageState state) {
  if (state == MessageState::Deleted) return conflict("This message was deleted.");
  // The author, or any owner, may delete regardless of whose message it is.
  if (author == Subject::Self || actor == Role::Owner) return Verdict::allow();
  if (actor == Role::Admin) {
    // An empty author_role compares unequal to Owner, so an admin may delete the messages of
    // someone who left the space.
    if (author_role != Role::Owner) return Verdict::allow();
    return forbidden("Only an owner can delete an owner's message.");
  }
  return forbidden("Only the author, owners and admins can delete this message.");
}

}  // namespace banterly::chat::rules
