/*
 * Parses semantic version text of the form major.minor.patch with an optional dash pre-release and
 * an optional plus build part, and orders versions by those rules. parse_version checks the build
 * part, then drops it. It then splits off the pre-release, requires exactly three numeric parts,
 * and validates each pre-release identifier with the helpers. operator<=> compares the three
 * numbers, then the pre-release identifiers one by one, and text() rebuilds the string without any
 * build part.
 */
#include "hearthkit/services/version.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace hearthkit {
namespace {

// Empty text is not numeric, so an empty part never passes as a number.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

// A numeric part: digits only, no leading zero unless it is "0".
bool parse_number(std::string_view text, unsigned long long& out) {
  // Leading zeros are refused, so "0" passes and "01" fails. A value too large for unsigned long
  // long makes from_chars report an error, and that is refused as well.
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

bool valid_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-';
  });
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and empty text gives one empty part.
// Validation then rejects those parts.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == separator) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// parse_version refuses leading zeros, so for the identifiers it accepts a longer digit string is
// the larger number: "10" beats "9" on size alone. A numeric identifier ranks below an
// alphanumeric one, and two alphanumeric identifiers compare by character order.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (a_numeric != b_numeric)
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

}  // namespace

std::strong_ordering operator<=>(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A pre-release ranks below the release itself.
  if (a.prerelease.empty() != b.prerelease.empty()) {
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const std::size_t common = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  }
  // When all shared identifiers are equal, the longer list ranks higher: alpha < alpha.1.
  return a.prerelease.size() <=> b.prerelease.size();
}

std::string Version::text() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  // The first identifier follows a dash and the rest follow dots, giving for example "1.2.3-rc.1".
  for (std::size_t i = 0; i < prerelease.size(); ++i) out += (i == 0 ? "-" : ".") + prerelease[i];
  return out;
}

Result<Version> parse_version(std::string_view text) {
  const Error invalid{"`" + std::string(text) + "` is not a semantic version"};
  std::string_view core = text;
  // The plus part is cut first, so a dash inside build metadata such as "1.0.0+a-b" is not taken
  // as a pre-release.
  if (const auto plus = core.find('+'); plus != std::string_view::npos) {
    for (auto part : split(core.substr(plus + 1), '.')) {
      if (!valid_identifier(part)) return invalid;
    }
    core = core.substr(0, plus);
  }
  std::string_view pre;
  if (const auto dash = core.find('-'); dash != std::string_view::npos) {
    pre = core.substr(dash + 1);
    // A trailing dash with nothing after it, as in "1.0.0-", is invalid. Empty parts like "a..b"
    // are caught later by valid_identifier.
    if (pre.empty()) return invalid;
    core = core.substr(0, dash);
  }
  const auto numbers = split(core, '.');
  Version version;
  if (numbers.size() != 3 || !parse_number(numbers[0], version.major) ||
      !parse_number(numbers[1], version.minor) || !parse_number(numbers[2], version.patch)) {
    return invalid;
  }
  if (!pre.empty()) {
    for (auto part : split(pre, '.')) {
      unsigned long long ignored = 0;
      // Only all-digit identifiers must avoid leading zeros, so "01" fails and "0a" passes.
      if (!valid_identifier(part) || (all_digits(part) && !parse_number(part, ignored))) {
        return invalid;
      }
      version.prerelease.emplace_back(part);
    }
  }
  return version;
}

}  // namespace hearthkit
