#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hearthkit/result.hpp"

namespace hearthkit {

/// One built-in file: its path key (with a leading "/") and its Brotli-compressed bytes.
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
};

/// The files compiled into the executable plus the script hashes the page's policy must admit.
struct AssetTable {
  std::vector<AssetEntry> entries;
  /// "'sha256-…'" sources of the scripts the shell injects into every HTML page.
  std::vector<std::string> global_script_hashes;
  /// Per-page hashes of inline scripts the page carries itself, by path key.
  std::vector<std::pair<std::string, std::vector<std::string>>> page_script_hashes;

  [[nodiscard]] const AssetEntry* find(std::string_view key) const;
};

/// What the asset protocol answers for one request.
struct AssetResponse {
  std::string key;  ///< the table key finally served, e.g. "/index.html"
  std::string bytes;
  std::string content_type;
  std::optional<std::string> content_security_policy;  ///< only for HTML pages
};

/// Percent-decodes a path; malformed escapes stay as they are and invalid UTF-8 is replaced.
std::string percent_decode(std::string_view path);

/// Chooses the content type from a file name's extension (and, for unknown ones, its contents).
std::string content_type_for(std::string_view key, std::string_view bytes);

/// Adds "'self'" and the given hashes to the policy's script-src, creating it when missing.
std::string policy_with_script_hashes(std::string_view policy,
                                      const std::vector<std::string>& hashes);

/// Answers a request path from the table, falling back to the single page for unknown paths.
Result<AssetResponse> lookup_asset(const AssetTable& table, std::string_view request_path,
                                   std::optional<std::string_view> policy);

/// Decompresses one Brotli stream.
Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace hearthkit
