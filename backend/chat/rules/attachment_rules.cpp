/*
 * Checks uploaded files before they are stored. sniff_content_type identifies a file from its
 * leading bytes, and check_declared_type compares the client's declared type against that result
 * using kFamilies, which lists the declared types each detected type may stand for. Types that
 * should carry a signature are refused when no signature is found. Separate checks cover file
 * size, space storage, thumbnails and picture dimensions; each returns a Refusal built with
 * bad_request or conflict when the input fails.
 */
#include "chat/rules/attachment_rules.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <limits>

#include "chat/rules/text.hpp"

namespace banterly::chat::rules {
namespace {

// The size test comes first, so a short head or an offset beyond its end gives false instead of
// making substr throw.
bool starts_with_at(std::string_view head, std::size_t at, std::string_view magic) {
  return head.size() >= at + magic.size() && head.substr(at, magic.size()) == magic;
}

using namespace std::string_view_literals;

// The ISO media file brands (bytes 8-11 after "ftyp") that name still pictures.
std::optional<std::string_view> iso_brand_type(std::string_view brand) {
  if (brand == "avif" || brand == "avis") return "image/avif";
  for (auto b : {"heic"sv, "heix"sv, "hevc"sv, "hevx"sv, "heim"sv, "heis"sv}) {
    if (brand == b) return "image/heic";
  }
  if (brand == "mif1" || brand == "msf1") return "image/heif";
  if (brand == "M4A " || brand == "M4B ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  // Any ftyp brand that is not listed here, including unknown ones, is treated as MP4 video.
  return "video/mp4";
}

// Declared types each sniffed type stands for; a sniffed type always accepts itself.
struct Family {
  std::string_view sniffed;
  std::initializer_list<std::string_view> also;
};

// The relation is one-way: a file detected as image/heif accepts the declared type image/avif, but
// a file detected as image/avif accepts only image/avif.
const std::array<Family, 22> kFamilies = {{
    {"image/jpeg", {"image/jpg", "image/pjpeg"}},
    {"image/png", {"image/apng"}},
    {"image/gif", {}},
    {"image/webp", {}},
    {"image/avif", {}},
    {"image/heic", {"image/heif", "image/heic-sequence", "image/heif-sequence"}},
    {"image/heif", {"image/heic", "image/heif-sequence", "image/avif"}},
    {"image/tiff", {}},
    {"application/pdf", {"application/x-pdf"}},
    {"audio/mpeg", {"audio/mp3", "audio/mpeg3", "audio/x-mpeg", "audio/x-mp3"}},
    {"audio/mp4", {"audio/x-m4a", "audio/m4a", "audio/aac", "video/mp4", "audio/x-m4b"}},
    {"video/mp4",
     {"audio/mp4", "audio/x-m4a", "audio/m4a", "video/x-m4v", "video/3gpp", "video/3gpp2",
      "video/quicktime"}},
    {"video/quicktime", {"video/mp4"}},
    {"audio/aac", {"audio/x-aac", "audio/aacp"}},
    {"audio/ogg", {"audio/opus", "video/ogg", "application/ogg", "audio/x-ogg"}},
    {"audio/flac", {"audio/x-flac"}},
    {"audio/wav", {"audio/x-wav", "audio/wave", "audio/vnd.wave"}},
    {"video/webm", {"audio/webm", "video/x-matroska", "audio/x-matroska"}},
    {"application/zip",
     {"application/x-zip-compressed", "application/epub+zip", "application/java-archive",
      "application/vnd.android.package-archive"}},
    {"application/gzip", {"application/x-gzip", "application/x-compressed-tar"}},
    {"application/x-7z-compressed", {}},
    {"application/vnd.rar", {"application/x-rar-compressed", "application/x-rar"}},
}};

// An exact match is always accepted, whether or not the type appears in kFamilies.
bool family_accepts(std::string_view sniffed, std::string_view declared) {
  if (sniffed == declared) return true;
  // Office and OpenDocument files are zip archives under their own names.
  if (sniffed == "application/zip" &&
      (declared.starts_with("application/vnd.openxmlformats-officedocument.") ||
       declared.starts_with("application/vnd.oasis.opendocument."))) {
    return true;
  }
  // Each detected type appears once in the table, so the first matching row decides. A detected
  // type with no row accepts only itself.
  for (const auto& f : kFamilies) {
    if (f.sniffed == sniffed) {
      return std::find(f.also.begin(), f.also.end(), declared) != f.also.end();
    }
  }
  return false;
}

// Pictures, sound, video and PDF always carry a signature, so claiming one of those types
// without it is a mismatch; other types (text, documents) cannot be proven from their bytes.
bool needs_signature(std::string_view declared) {
  // A type needs a signature when it appears anywhere in the table, as a detected or an accepted
  // type, and is not an application/ type. For example "audio/x-m4a" needs one, but
  // "application/zip" does not.
  for (const auto& f : kFamilies) {
    if (f.sniffed == declared && !declared.starts_with("application/")) return true;
    if (std::find(f.also.begin(), f.also.end(), declared) != f.also.end() &&
        !declared.starts_with("application/")) {
      return true;
    }
  }
  return declared == "application/pdf";
}

bool is_token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$&^_.+-").find(c) != std::string_view::npos;
}

// Only lowercase letters are token characters, so callers must lowercase first. Only the first
// slash is exempt, so "a/b/c" fails because its second slash is not a token character.
bool is_media_type(std::string_view t) {
  auto slash = t.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == t.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i != slash && !is_token_char(t[i])) return false;
  }
  return true;
}

std::optional<int> parse_positive(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars rejects a leading '+' or whitespace and reports out_of_range on overflow. Trailing
  // text such as "12px" fails the end check, and "0" fails the sign check.
  if (ec != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

// Order matters: both RIFF checks need bytes 8 to 11, and ID3 is tested before the bare frame-sync
// bytes.
std::optional<std::string_view> sniff_content_type(std::string_view h) {
  if (starts_with_at(h, 0, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with_at(h, 0, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (starts_with_at(h, 0, "GIF87a") || starts_with_at(h, 0, "GIF89a")) return "image/gif";
  if (starts_with_at(h, 0, "RIFF") && starts_with_at(h, 8, "WEBP")) return "image/webp";
  if (starts_with_at(h, 0, "RIFF") && starts_with_at(h, 8, "WAVE")) return "audio/wav";
  // The ftyp match already needs 8 bytes, and the extra length check makes sure all four brand
  // bytes at offsets 8 to 11 exist.
  if (starts_with_at(h, 4, "ftyp") && h.size() >= 12) return iso_brand_type(h.substr(8, 4));
  if (starts_with_at(h, 0, "II*\0"sv) || starts_with_at(h, 0, "MM\0*"sv)) return "image/tiff";
  if (starts_with_at(h, 0, "%PDF-")) return "application/pdf";
  if (starts_with_at(h, 0, "ID3")) return "audio/mpeg";
  // The second byte is read only when the head has at least two bytes.
  if (h.size() >= 2 && h[0] == '\xFF') {
    // MPEG audio frame sync: layers II and III of MPEG 1, 2 and 2.5, and AAC in ADTS frames.
    if (std::string_view("\xFB\xFA\xF3\xF2\xE3\xE2\xFD\xFC\xF5\xF4\xE5\xE4").find(h[1]) !=
        std::string_view::npos) {
      return "audio/mpeg";
    }
    if (std::string_view("\xF1\xF9\xF0\xF8").find(h[1]) != std::string_view::npos) {
      return "audio/aac";
    }
  }
  if (starts_with_at(h, 0, "ADIF")) return "audio/aac";
  if (starts_with_at(h, 0, "OggS")) return "audio/ogg";
  if (starts_with_at(h, 0, "fLaC")) return "audio/flac";
  if (starts_with_at(h, 0, "\x1A\x45\xDF\xA3")) return "video/webm";
  if (starts_with_at(h, 0, "PK\x03\x04") || starts_with_at(h, 0, "PK\x05\x06")) {
    return "application/zip";
  }
  if (starts_with_at(h, 0, "\x1F\x8B")) return "application/gzip";
  if (starts_with_at(h, 0, "7z\xBC\xAF\x27\x1C")) return "application/x-7z-compressed";
  if (starts_with_at(h, 0, "Rar!\x1A\x07")) return "application/vnd.rar";
  return std::nullopt;
}

Checked<std::string> check_declared_type(std::string_view declared, std::string_view head) {
  // Parameters after ';' are dropped, then the type is trimmed and lowercased, so " Image/PNG;
  // q=1" becomes "image/png" before it is validated.
  std::string type = ascii_lower(trim_js(declared.substr(0, declared.find(';'))));
  if (type.empty()) type = "application/octet-stream";
  if (!is_media_type(type)) return bad_request("That file type isn't valid.");
  // A generic binary type, including the one assumed for an empty declared type, is returned
  // without any content check.
  if (type == "application/octet-stream") return type;
  Refusal mismatch = bad_request("That file isn't what its type says it is.");
  // For example, a declared "image/png" whose bytes are detected as image/jpeg is refused. A
  // declared "text/plain" with no detected signature is accepted because it needs none.
  if (auto sniffed = sniff_content_type(head)) {
    if (!family_accepts(*sniffed, type)) return mismatch;
  } else if (needs_signature(type)) {
    return mismatch;
  }
  return type;
}

bool may_serve_inline(std::string_view t) {
  static constexpr std::array<std::string_view, 8> kPictures = {
      "image/jpeg", "image/png",  "image/gif",  "image/webp",
      "image/avif", "image/heic", "image/heif", "image/apng"};
  if (std::find(kPictures.begin(), kPictures.end(), t) != kPictures.end()) return true;
  // image/tiff is detected and accepted but not listed here, while every audio/ and video/ type is
  // served inline.
  return t.starts_with("audio/") || t.starts_with("video/");
}

Verdict check_attachment_size(std::uint64_t size) {
  if (size <= kAttachmentMaxBytes) return Verdict::allow();
  return bad_request("Files can be up to 10 MB");
}

Verdict check_space_storage(std::uint64_t used, std::uint64_t incoming) {
  // The check never subtracts beyond what is used. Example: with used equal to the limit minus 10,
  // incoming 10 is allowed and reaches the limit exactly, while incoming 11 gets a conflict. A
  // used value already above the limit refuses everything.
  if (used <= kSpaceStorageBytes && incoming <= kSpaceStorageBytes - used) {
    return Verdict::allow();
  }
  return conflict("This space has used all of its 500 MB of file storage.");
}

Verdict check_thumbnail(std::string_view head, std::uint64_t size) {
  // The thumbnail's own bytes must be detected as JPEG; no declared type is consulted.
  if (sniff_content_type(head) == "image/jpeg" && size <= kAttachmentMaxBytes) {
    return Verdict::allow();
  }
  return bad_request("The thumbnail must be a JPEG picture of up to 10 MB.");
}

Checked<std::optional<std::pair<int, int>>> check_dimensions(
    std::optional<std::string_view> width, std::optional<std::string_view> height) {
  using Size = std::optional<std::pair<int, int>>;
  // Both absent means no size at all, which is not an error. Exactly one given is refused.
  if (!width && !height) return Size{};
  Refusal bad = bad_request("Width and height must both be whole numbers above 0.");
  if (!width || !height) return bad;
  auto w = parse_positive(*width);
  auto h = parse_positive(*height);
  if (!w || !h) return bad;
  return Size{std::pair{*w, *h}};
}

}  // namespace banterly::chat::rules
