/*
 * Validates and normalises text that users enter for chat spaces: channel, space and hub names,
 * hub descriptions, channel topics, space colours and e-mail addresses. Each check returns either
 * the value to store or a refusal made with bad_request, except duplicate channel names, which get
 * conflict. Free-text fields are trimmed with trim_js and measured with utf16_length before they
 * are accepted. Channel names are not trimmed or rewritten: they must already equal their
 * normalise_channel_name form, which keeps them ASCII. Two private helpers hold the shared
 * trimmed-name and optional-text checks.
 */
#include "chat/rules/names.hpp"

#include <algorithm>
#include <vector>

#include "chat/rules/text.hpp"

namespace banterly::chat::rules {
namespace {

// Takes char32_t so a code point outside ASCII fails as a whole instead of being narrowed to a
// byte that might pass.
bool is_channel_char(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Lower-casing keeps a code point out of the name unless it lands in ASCII: only A-Z, the
// dotted capital I (whose lower case is "i" plus a combining dot) and the Kelvin sign do.
char32_t lower_for_name(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c == 0x0130) return 'i';
  if (c == 0x212A) return 'k';
  return c;
}

// Trims first, so a name made only of white space is refused with the empty message, and the
// length limit counts only the trimmed text.
Checked<std::string> check_plain_name(std::string_view name, const char* empty,
                                      const char* too_long) {
  std::string_view trimmed = trim_js(name);
  if (trimmed.empty()) return bad_request(empty);
  if (utf16_length(trimmed) > kNameMaxLength) return bad_request(too_long);
  return std::string(trimmed);
}

// Unlike the name check, blank text is not refused: it yields an empty optional, so no value is
// stored.
Checked<std::optional<std::string>> check_optional_text(std::string_view text, std::size_t max,
                                                        const char* too_long) {
  std::string_view trimmed = trim_js(text);
  if (utf16_length(trimmed) > max) return bad_request(too_long);
  if (trimmed.empty()) return std::optional<std::string>{};
  return std::optional<std::string>{std::string(trimmed)};
}

}  // namespace

// Each run of white space becomes one "-", then every other code point is lower-cased and kept
// only if it is a channel character. "My  Team" becomes "my-team". A dropped character still ends
// a space run, so "a é b" becomes "a--b", and leading white space gives a leading "-".
std::string normalise_channel_name(std::string_view text) {
  std::string out;
  bool in_space = false;
  for (char32_t c : decode_utf8(text)) {
    if (is_js_space(c)) {
      if (!in_space) out.push_back('-');
      in_space = true;
      continue;
    }
    in_space = false;
    c = lower_for_name(c);
    // The cast keeps the value, since is_channel_char passes only ASCII.
    if (is_channel_char(c)) out.push_back(static_cast<char>(c));
  }
  return out;
}

// Refuses rather than rewrites: any name that normalise_channel_name would change, such as "My
// Team", fails. The empty check must come first because front() below needs one character.
Checked<std::string> check_channel_name(std::string_view name) {
  if (name.empty()) return bad_request("Give the channel a name.");
  if (normalise_channel_name(name) != name) {
    return bad_request(
        "Channel names can only use lower-case letters, numbers, hyphens and underscores.");
  }
  // Catches names such as "-general" or "_x", which survive normalisation unchanged.
  if (!is_letter_or_digit(name.front())) {
    return bad_request("Channel names start with a letter or a number.");
  }
  // Counting bytes equals counting characters here, because a name that passed normalisation holds
  // only ASCII.
  if (name.size() > kNameMaxLength) {
    return bad_request("Channel names can be up to 80 characters.");
  }
  return std::string(name);
}

Refusal duplicate_channel_name(std::string_view name) {
  // A conflict refusal rather than bad_request, because the name itself is valid.
  return conflict("There's already a channel called #" + std::string(name) + " in this space.");
}

Checked<std::string> check_space_name(std::string_view name) {
  return check_plain_name(name, "Give the space a name.",
                          "Space names can be up to 80 characters.");
}

Checked<std::string> check_hub_name(std::string_view name) {
  return check_plain_name(name, "Give the hub a name.", "Hub names can be up to 80 characters.");
}

Checked<std::optional<std::string>> check_hub_description(std::string_view description) {
  return check_optional_text(description, kHubDescriptionMaxLength,
                             "Hub descriptions can be up to 500 characters.");
}

Checked<std::optional<std::string>> check_topic(std::string_view topic) {
  return check_optional_text(topic, kTopicMaxLength, "Topics can be up to 250 characters.");
}

bool is_space_color(std::string_view color) {
  // Exact, case-sensitive match, so "Forest" is not a colour.
  return std::find(kSpaceColors.begin(), kSpaceColors.end(), color) != kSpaceColors.end();
}

Checked<std::string> check_space_color(std::string_view color) {
  if (!is_space_color(color)) return bad_request("Choose one of the eight space colors.");
  return std::string(color);
}

Checked<std::string> check_email(std::string_view email) {
  // Every refusal below uses this same message, whichever rule failed.
  Refusal invalid = bad_request("Please enter a valid email address.");
  std::string_view trimmed = trim_js(email);
  if (utf16_length(trimmed) > kEmailMaxLength) return invalid;
  // name@domain.tld where no part holds white space or a second "@".
  std::vector<char32_t> cps = decode_utf8(trimmed);
  auto at = std::find(cps.begin(), cps.end(), U'@');
  // at must not be the first code point, so there is a non-empty name before "@".
  if (at == cps.begin() || at == cps.end()) return invalid;
  if (std::any_of(cps.begin(), cps.end(), [](char32_t c) { return is_js_space(c); })) {
    return invalid;
  }
  if (std::find(at + 1, cps.end(), U'@') != cps.end()) return invalid;
  // The domain needs a dot with something before and after it.
  if (cps.end() - at < 4) return invalid;
  bool dotted = false;
  for (auto it = at + 2; it + 1 < cps.end(); ++it) dotted = dotted || *it == U'.';
  if (!dotted) return invalid;
  // The whole address, including the name part, is lower-cased in ASCII before it is returned.
  return ascii_lower(trimmed);
}

}  // namespace banterly::chat::rules
