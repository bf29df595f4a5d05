/*
 * Tests decode_jpeg_data_url. A base64 JPEG data URL decodes to its original bytes, and each kind
 * of bad input is refused with a 400 that gives its reason. base64 encodes test payloads with
 * libsodium, and kJpeg is a small payload the decoder accepts as a JPEG.
 */
#include "chat/rules/picture_rules.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

namespace banterly::chat::rules {
namespace {

std::string base64(std::string_view bytes) {
  // sodium_base64_ENCODED_LEN counts the trailing NUL, so the buffer is cut at that NUL after
  // encoding.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.find('\0'));
  return out;
}

// The (pointer, length) constructor keeps the embedded NUL bytes, where converting the bare
// literal would stop at the first one.
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11) + "pixels\xFF\xD9";

TEST(PictureRules, DecodesAJpegDataUrl) {
  auto bytes = decode_jpeg_data_url("data:image/jpeg;base64," + base64(kJpeg));
  ASSERT_TRUE(bytes) << bytes.refusal().error;
  EXPECT_EQ(*bytes, kJpeg);
  // The data URL prefix is matched without regard to case.
  EXPECT_TRUE(decode_jpeg_data_url("DATA:IMAGE/JPEG;BASE64," + base64(kJpeg)));
}

struct BadUrl {
  const char* name;
  std::string url;
  const char* error;
};

class RefusedPicture : public testing::TestWithParam<BadUrl> {};

TEST_P(RefusedPicture, IsRefusedWithTheReason) {
  auto bytes = decode_jpeg_data_url(GetParam().url);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.refusal(), bad_request(GetParam().error));
}

// A URL without the JPEG data URL prefix is "must be JPEG". A correct prefix with bad base64, no
// payload, or bytes that are not a JPEG is "can't be read". too_large appends kPictureMaxBytes
// bytes to a valid picture, so it is read correctly but exceeds the limit.
INSTANTIATE_TEST_SUITE_P(
    PictureRules, RefusedPicture,
    testing::Values(
        BadUrl{"png_type", "data:image/png;base64," + base64("\x89PNG\r\n\x1A\n"),
               "Pictures must be JPEG images."},
        BadUrl{"web_address", "https://example.com/a.jpg", "Pictures must be JPEG images."},
        BadUrl{"empty", "", "Pictures must be JPEG images."},
        BadUrl{"png_bytes_called_jpeg", "data:image/jpeg;base64," + base64("\x89PNG\r\n\x1A\n"),
               "That image can't be read."},
        BadUrl{"broken_base64", "data:image/jpeg;base64,/9j/4A*=", "That image can't be read."},
        BadUrl{"no_data", "data:image/jpeg;base64,", "That image can't be read."},
        BadUrl{"too_large",
               "data:image/jpeg;base64," + base64(kJpeg + std::string(kPictureMaxBytes, 'x')),
               "Pictures can be up to 1 MB."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace banterly::chat::rules
