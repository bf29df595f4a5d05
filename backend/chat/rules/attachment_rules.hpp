#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "chat/rules/verdict.hpp"

namespace banterly::chat::rules {

/// Largest file one attachment may hold (10 MiB).
inline constexpr std::uint64_t kAttachmentMaxBytes = 10485760;
/// Files a space may store in all (500 MiB).
inline constexpr std::uint64_t kSpaceStorageBytes = 524288000;
/// Bytes of a file's start that `sniff_content_type` looks at; fewer are fine.
inline constexpr std::size_t kSniffBytes = 16;

/// The media type a file's first bytes prove, for the formats recognised by signature.
std::optional<std::string_view> sniff_content_type(std::string_view head);

/// The declared media type in lower case without parameters ("application/octet-stream" when
/// blank), accepted when the content does not contradict it; refused otherwise.
Checked<std::string> check_declared_type(std::string_view declared, std::string_view head);

/// True for media types safe to serve for display in the page; others go out as downloads.
bool may_serve_inline(std::string_view content_type);

/// One file fits the per-file limit.
Verdict check_attachment_size(std::uint64_t size);

/// The space has room for `incoming` more bytes beside the `used` ones.
Verdict check_space_storage(std::uint64_t used, std::uint64_t incoming);

/// A thumbnail must be a JPEG picture within the per-file limit.
Verdict check_thumbnail(std::string_view head, std::uint64_t size);

/// The optional "width" and "height" fields of an upload: both or neither, as positive whole
/// numbers in decimal text.
Checked<std::optional<std::pair<int, int>>> check_dimensions(
    std::optional<std::string_view> width, std::optional<std::string_view> height);

}  // namespace banterly::chat::rules
