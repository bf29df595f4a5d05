#pragma once
// A cheap check of a JSON answer's shape for the load generators: parsing every answer into a
// tree cost more CPU than the backend spent writing it, and that CPU came out of the same two
// cores the backend runs on.

#include <cstddef>
#include <optional>
#include <string_view>

namespace bench {

/// The number of items of `text` when it is one well-formed JSON array whose items are all
/// objects; nullopt when it is anything else (not JSON, trailing text, another item type).
/// Checks the whole grammar (strings, escapes, numbers, literals, nesting) without building
/// values.
std::optional<std::size_t> count_object_items(std::string_view text);

}  // namespace bench
