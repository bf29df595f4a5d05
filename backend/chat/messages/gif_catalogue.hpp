#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace banterly::chat::messages {

/// One GIF of the local catalogue.
struct Gif {
  std::string id, title;
};

/// The GIFs this build carries (made by gifs/make-gifs.sh), with their files.
class GifCatalogue {
 public:
  /// GIFs shown per page.
  static constexpr int kPageSize = 12;

  /// The built-in catalogue.
  GifCatalogue();
  /// A catalogue of the given entries (for tests).
  explicit GifCatalogue(std::vector<Gif> gifs) : gifs_(std::move(gifs)) {}

  /// The page at `offset` of the GIFs whose title words start with every word of `query`
  /// (all GIFs for a blank query), as the chat service answers: `gifs` with `id`, `title`,
  /// `preview` (`url`, `width`, `height`) and `full` (`url`), and `next` (offset or null).
  nlohmann::json search(std::string_view query, int offset, const std::string& media_base) const;

  /// The bytes of a file "{id}.gif" or "{id}-preview.gif", if the catalogue has it.
  static std::optional<std::string_view> file(std::string_view name);

 private:
  std::vector<Gif> gifs_;
};

}  // namespace banterly::chat::messages
