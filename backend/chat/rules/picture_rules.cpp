/*
 * Turns a JPEG data address sent by the UI into raw picture bytes. It refuses other types,
 * unreadable base64 and anything over kPictureMaxBytes.
 */
#include "chat/rules/picture_rules.hpp"

#include <sodium.h>

#include "chat/rules/attachment_rules.hpp"
#include "chat/rules/text.hpp"

namespace banterly::chat::rules {

Checked<std::string> decode_jpeg_data_url(std::string_view data_url) {
  constexpr std::string_view kPrefix = "data:image/jpeg;base64,";
  // The prefix is compared case-insensitively, so "DATA:IMAGE/JPEG;BASE64," is accepted.
  if (data_url.size() < kPrefix.size() ||
      ascii_lower(data_url.substr(0, kPrefix.size())) != kPrefix) {
    return bad_request("Pictures must be JPEG images.");
  }
  std::string_view encoded = data_url.substr(kPrefix.size());
  Refusal too_large = bad_request("Pictures can be up to 1 MB.");
  // Four characters of base64 carry three bytes; refuse before decoding anything too long.
  if (encoded.size() / 4 * 3 > kPictureMaxBytes + 2) return too_large;
  std::string bytes(encoded.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  int rc = sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                             encoded.data(), encoded.size(), nullptr, &length, &end,
                             sodium_base64_VARIANT_ORIGINAL);
  Refusal unreadable = bad_request("That image can't be read.");
  // With no ignore set, any stray character stops decoding early, so end must reach the last
  // character or the address is refused.
  if (rc != 0 || end != encoded.data() + encoded.size()) return unreadable;
  bytes.resize(length);
  // The exact size is checked only after decoding, and the bytes must then sniff as JPEG whatever
  // the prefix claimed.
  if (bytes.size() > kPictureMaxBytes) return too_large;
  if (sniff_content_type(bytes) != "image/jpeg") return unreadable;
  return bytes;
}

}  // namespace banterly::chat::rules
