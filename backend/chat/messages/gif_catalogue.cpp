/*
 * Searches a fixed list of GIFs, either the one parsed from the built-in id/title lines or one
 * given directly, by word prefixes, and returns one page of results as JSON with preview and
 * full-size URLs under a caller-given base. `search` splits the query with `words`, keeps each GIF
 * that `matches`, then slices the matches from `offset`. `file` is static and looks the bytes up
 * in the built-in media by file name, so it needs no catalogue instance.
 */
#include "chat/messages/gif_catalogue.hpp"

#include <algorithm>
#include <utility>

#include "chat/messages/gif_media.hpp"

namespace banterly::chat::messages {
namespace {

// Splits on whitespace and lowercases ASCII bytes only; bytes from 0x80 up, as in UTF-8 sequences,
// are copied unchanged, so non-ASCII letters match only in the same case.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::string word;
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      if (!word.empty()) out.push_back(std::exchange(word, {}));
    } else {
      word.push_back(static_cast<char>(u < 0x80 ? std::tolower(u) : u));
    }
  }
  if (!word.empty()) out.push_back(word);
  return out;
}

// Every query word must be a prefix of some title word. For example, query "hap cat" matches
// "Happy Cats". An empty query makes all_of true, so every GIF matches.
bool matches(const std::vector<std::string>& query, const std::string& title) {
  auto title_words = words(title);
  return std::all_of(query.begin(), query.end(), [&](const std::string& q) {
    return std::any_of(title_words.begin(), title_words.end(),
                       [&](const std::string& t) { return t.starts_with(q); });
  });
}

// Each line is split at its first tab into id and title. Lines without a tab are skipped, and a
// last line without a newline is still read before the loop stops.
std::vector<Gif> built_in() {
  std::vector<Gif> out;
  std::string_view tsv = gif_catalogue_tsv();
  while (!tsv.empty()) {
    auto end = tsv.find('\n');
    auto line = tsv.substr(0, end);
    auto tab = line.find('\t');
    if (tab != std::string_view::npos) {
      out.push_back({std::string(line.substr(0, tab)), std::string(line.substr(tab + 1))});
    }
    if (end == std::string_view::npos) break;
    tsv.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

GifCatalogue::GifCatalogue() : gifs_(built_in()) {}

nlohmann::json GifCatalogue::search(std::string_view query, int offset,
                                    const std::string& media_base) const {
  auto q = words(query);
  std::vector<const Gif*> found;
  for (const auto& g : gifs_) {
    if (matches(q, g.title)) found.push_back(&g);
  }
  nlohmann::json page = nlohmann::json::array();
  // A negative offset is treated as 0.
  auto start = static_cast<std::size_t>(std::max(offset, 0));
  for (std::size_t i = start; i < found.size() && i < start + kPageSize; ++i) {
    const auto& g = *found[i];
    page.push_back({{"id", g.id},
                    {"title", g.title},
                    {"preview", {{"url", media_base + g.id + "-preview.gif"}, {"width", 120},
                                 {"height", 90}}},
                    {"full", {{"url", media_base + g.id + ".gif"}}}});
  }
  // For example, offset 12 with 20 matches gives items 12 to 19, and next is 24, which is not
  // below 20, so null. With 30 matches next would be 24.
  auto next = start + kPageSize;
  return {{"gifs", page},
          {"next", next < found.size() ? nlohmann::json(next) : nlohmann::json(nullptr)}};
}

std::optional<std::string_view> GifCatalogue::file(std::string_view name) {
  for (const auto& [n, bytes] : gif_media()) {
    if (n == name) return bytes;
  }
  return std::nullopt;
}

}  // namespace banterly::chat::messages
