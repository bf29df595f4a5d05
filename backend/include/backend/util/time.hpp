#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace banterly {

/// Milliseconds since the Unix epoch, now.
std::int64_t now_ms();

/// UTC text "YYYY-MM-DDTHH:MM:SS.mmmZ"; every stored time has this form, so texts sort as times.
std::string format_iso(std::int64_t ms);

/// Parses ISO 8601 ("2026-03-01", "2026-03-01T10:00:00Z", "...T10:00:00.123+02:00").
std::optional<std::int64_t> parse_iso(std::string_view text);

}  // namespace banterly
