#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

/// Longest channel, hub or space name, in characters as the UI counts them.
inline constexpr std::size_t kNameMaxLength = 80;
/// Longest channel topic.
inline constexpr std::size_t kTopicMaxLength = 250;
/// Longest hub description.
inline constexpr std::size_t kHubDescriptionMaxLength = 500;
/// Longest e-mail address.
inline constexpr std::size_t kEmailMaxLength = 254;

/// The eight space colours in palette order; the first is the default.
inline constexpr std::array<std::string_view, 8> kSpaceColors = {
    "forest", "ocean", "plum", "rust", "teal", "rose", "slate", "gold"};

/// A channel name as the new-channel form rewrites it: lower case, white-space runs as "-",
/// then only "a"-"z", digits, "-" and "_" kept.
std::string normalise_channel_name(std::string_view text);

/// Accepts a channel name that is already in normal form, starts with a letter or digit and
/// fits the length; anything else is refused with the reason.
Checked<std::string> check_channel_name(std::string_view name);

/// The refusal for a channel name another channel of the space already has.
Refusal duplicate_channel_name(std::string_view name);

/// The trimmed space name when it is not empty and fits the length.
Checked<std::string> check_space_name(std::string_view name);

/// The trimmed hub name when it is not empty and fits the length.
Checked<std::string> check_hub_name(std::string_view name);

/// The trimmed hub description, none when blank, refused when too long.
Checked<std::optional<std::string>> check_hub_description(std::string_view description);

/// The trimmed channel topic, none when blank, refused when too long.
Checked<std::optional<std::string>> check_topic(std::string_view topic);

/// True for one of the eight space colour ids.
bool is_space_color(std::string_view color);

/// Accepts one of the eight space colour ids.
Checked<std::string> check_space_color(std::string_view color);

/// The trimmed, lower-cased e-mail address when it has the shape name@domain.tld and fits.
Checked<std::string> check_email(std::string_view email);

}  // namespace banterly::chat::rules
