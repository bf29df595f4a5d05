#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace banterly::chat::messages {

/// The GIF files built into the program: (file name, bytes). Generated from gifs/media.
const std::vector<std::pair<std::string_view, std::string_view>>& gif_media();

/// The catalogue's "id<TAB>title" lines. Generated from gifs/catalogue.tsv.
std::string_view gif_catalogue_tsv();

}  // namespace banterly::chat::messages
