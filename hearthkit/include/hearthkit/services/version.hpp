#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <vector>

#include "hearthkit/result.hpp"

namespace hearthkit {

/// A semantic version (major.minor.patch, optional pre-release; build metadata is dropped).
struct Version {
  unsigned long long major = 0;
  unsigned long long minor = 0;
  unsigned long long patch = 0;
  std::vector<std::string> prerelease;

  /// Orders versions by semantic-version precedence.
  friend std::strong_ordering operator<=>(const Version& a, const Version& b);
  friend bool operator==(const Version& a, const Version& b) { return (a <=> b) == 0; }

  /// The version as text, without build metadata.
  [[nodiscard]] std::string text() const;
};

/// Parses a strict semantic version; a caller that accepts a leading "v" strips it first.
Result<Version> parse_version(std::string_view text);

}  // namespace hearthkit
