/*
 * Tests the attachment rules. These cover content sniffing from a file's first bytes, checking a
 * declared media type against the content, which types may be served for display, the file and
 * per-space size limits, thumbnails and image dimensions. The sniffing and declared-type cases are
 * table-driven parameterised tests, and the row names become the test names.
 */
#include "chat/rules/attachment_rules.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace banterly::chat::rules {
namespace {

using namespace std::string_literals;

// One sniffing case: the test name, the opening bytes, and the expected media type.
struct SniffRow {
  const char* name;
  std::string head;
  const char* type;  // empty when nothing is recognised
};

class Sniffing : public testing::TestWithParam<SniffRow> {};

TEST_P(Sniffing, RecognisesTheFormatFromItsFirstBytes) {
  auto sniffed = sniff_content_type(GetParam().head);
  // An empty expected type means sniff_content_type must return no value at all, not an empty
  // string.
  if (std::string_view(GetParam().type).empty()) {
    EXPECT_EQ(sniffed, std::nullopt);
  } else {
    EXPECT_EQ(sniffed, GetParam().type);
  }
}

// Rows whose bytes hold a NUL use the s suffix so std::string keeps every byte; a plain literal
// turned into std::string stops at its first NUL. The last seven rows expect nothing: plain text,
// HTML, SVG, empty input, a cut-short PNG, a RIFF header of an unlisted form, and an ftyp header
// cut off before its brand.
INSTANTIATE_TEST_SUITE_P(
    SniffRules, Sniffing,
    testing::Values(SniffRow{"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
                    SniffRow{"png", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
                    SniffRow{"gif87", "GIF87a\x01\0", "image/gif"},
                    SniffRow{"gif89", "GIF89a\x01\0", "image/gif"},
                    SniffRow{"webp", "RIFF\x24\0\0\0WEBPVP8 "s, "image/webp"},
                    SniffRow{"wav", "RIFF\x24\0\0\0WAVEfmt "s, "audio/wav"},
                    SniffRow{"avif",
                             "\0\0\0\x1C"
                             "ftypavif"s,
                             "image/avif"},
                    SniffRow{"heic",
                             "\0\0\0\x18"
                             "ftypheic"s,
                             "image/heic"},
                    SniffRow{"heif",
                             "\0\0\0\x18"
                             "ftypmif1"s,
                             "image/heif"},
                    SniffRow{"m4a",
                             "\0\0\0\x20"
                             "ftypM4A "s,
                             "audio/mp4"},
                    SniffRow{"mp4",
                             "\0\0\0\x20"
                             "ftypisom"s,
                             "video/mp4"},
                    SniffRow{"mov",
                             "\0\0\0\x14"
                             "ftypqt  "s,
                             "video/quicktime"},
                    SniffRow{"tiff_le", "II*\0\x08\0\0\0"s, "image/tiff"},
                    SniffRow{"tiff_be", "MM\0*\0\0\0\x08"s, "image/tiff"},
                    SniffRow{"pdf", "%PDF-1.7\n", "application/pdf"},
                    SniffRow{"mp3_id3", "ID3\x04\0\0", "audio/mpeg"},
                    SniffRow{"mp3_frame", "\xFF\xFB\x90\x64", "audio/mpeg"},
                    SniffRow{"mp2_frame", "\xFF\xFD\x90\x64", "audio/mpeg"},
                    SniffRow{"aac_adts", "\xFF\xF1\x50\x80", "audio/aac"},
                    SniffRow{"ogg", "OggS\0\x02"s, "audio/ogg"},
                    SniffRow{"flac", "fLaC\0\0\0\x22"s, "audio/flac"},
                    SniffRow{"webm", "\x1A\x45\xDF\xA3\x9F", "video/webm"},
                    SniffRow{"zip", "PK\x03\x04\x14\0"s, "application/zip"},
                    SniffRow{"empty_zip", "PK\x05\x06\0\0"s, "application/zip"},
                    SniffRow{"gzip", "\x1F\x8B\x08\0"s, "application/gzip"},
                    SniffRow{"seven_zip", "7z\xBC\xAF\x27\x1C\0\x04"s,
                             "application/x-7z-compressed"},
                    SniffRow{"rar", "Rar!\x1A\x07\x01\0"s, "application/vnd.rar"},
                    SniffRow{"text", "hello, world", ""}, SniffRow{"html", "<!doctype html>", ""},
                    SniffRow{"svg", "<svg xmlns=", ""}, SniffRow{"empty", "", ""},
                    SniffRow{"cut_png", "\x89PN", ""},
                    SniffRow{"riff_other", "RIFF\x24\0\0\0AVI "s, ""},
                    SniffRow{"short_ftyp",
                             "\0\0\0\x18"
                             "ftyp"s,
                             ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One declared-type case. stored is the type expected to be kept, which after normalisation can
// differ from what was declared.
struct DeclaredRow {
  const char* name;
  const char* declared;
  std::string head;
  const char* stored;  // the type kept, or empty when refused
};

class DeclaredType : public testing::TestWithParam<DeclaredRow> {};

// A refusal must be a 400. The streamed values print the accepted type, or the refusal message,
// when an assertion fails.
TEST_P(DeclaredType, MustAgreeWithTheContent) {
  const auto& r = GetParam();
  auto checked = check_declared_type(r.declared, r.head);
  if (std::string_view(r.stored).empty()) {
    ASSERT_FALSE(checked) << *checked;
    EXPECT_EQ(checked.refusal().status, 400);
  } else {
    ASSERT_TRUE(checked) << checked.refusal().error;
    EXPECT_EQ(*checked, r.stored);
  }
}

// Only the leading signature bytes. None of them holds a NUL, so plain literals keep them whole.
const std::string kJpeg = "\xFF\xD8\xFF\xE0";
const std::string kPng = "\x89PNG\r\n\x1A\n";
const std::string kZip = "PK\x03\x04";

// The declared type is trimmed, lower-cased and stripped of parameters. It is refused when the
// content sniffs as another type, or as nothing for a type that can be sniffed. Text, spreadsheet
// and SVG types, which content cannot prove, are kept as declared. Office formats pass on zip
// content, and heic or mif1 content passes as heif or avif. application/octet-stream accepts any
// content, and a blank type becomes it. A bare word, or a type with CR LF, is refused.
INSTANTIATE_TEST_SUITE_P(
    SniffRules, DeclaredType,
    testing::Values(
        DeclaredRow{"jpeg_as_jpeg", "image/jpeg", kJpeg, "image/jpeg"},
        DeclaredRow{"jpeg_as_jpg_alias", "image/jpg", kJpeg, "image/jpg"},
        DeclaredRow{"case_and_parameters", " Image/JPEG; q=1", kJpeg, "image/jpeg"},
        DeclaredRow{"png_as_jpeg", "image/jpeg", kPng, ""},
        DeclaredRow{"html_as_png", "image/png", "<html><script>", ""},
        DeclaredRow{"text_claiming_audio", "audio/mpeg", "just words", ""},
        DeclaredRow{"text_claiming_pdf", "application/pdf", "%!PS", ""},
        DeclaredRow{"png_as_text", "text/plain", kPng, ""},
        DeclaredRow{"plain_text", "text/plain", "hello", "text/plain"},
        DeclaredRow{"csv_from_a_spreadsheet_type", "application/vnd.ms-excel", "a,b\n1,2",
                    "application/vnd.ms-excel"},
        DeclaredRow{"svg_cannot_be_proven", "image/svg+xml", "<svg>", "image/svg+xml"},
        DeclaredRow{"docx_is_a_zip",
                    "application/vnd.openxmlformats-officedocument.wordprocessingml.document", kZip,
                    "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        DeclaredRow{"odt_is_a_zip", "application/vnd.oasis.opendocument.text", kZip,
                    "application/vnd.oasis.opendocument.text"},
        DeclaredRow{"zip_as_jpeg", "image/jpeg", kZip, ""},
        DeclaredRow{"m4a_as_x_m4a", "audio/x-m4a",
                    "\0\0\0\x20"
                    "ftypM4A "s,
                    "audio/x-m4a"},
        DeclaredRow{"heic_as_heif", "image/heif",
                    "\0\0\0\x18"
                    "ftypheic"s,
                    "image/heif"},
        // Many AVIF files open with the general "mif1" brand.
        DeclaredRow{"avif_in_a_mif1_box", "image/avif",
                    "\0\0\0\x1C"
                    "ftypmif1"s,
                    "image/avif"},
        DeclaredRow{"unknown_bytes_as_octet_stream", "application/octet-stream", "\x01\x02",
                    "application/octet-stream"},
        DeclaredRow{"jpeg_as_octet_stream", "application/octet-stream", kJpeg,
                    "application/octet-stream"},
        DeclaredRow{"blank_is_octet_stream", "", kJpeg, "application/octet-stream"},
        DeclaredRow{"not_a_media_type", "jpeg", kJpeg, ""},
        DeclaredRow{"header_injection", "text/plain\r\nX-Evil: 1", "hi", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The five picture, sound and video types must be allowed inline; SVG, HTML, XHTML, PDF, plain
// text and octet-stream must not.
TEST(SniffRules, OnlyPicturesSoundAndVideoAreServedForDisplay) {
  for (const char* t : {"image/jpeg", "image/png", "image/gif", "audio/mpeg", "video/mp4"}) {
    EXPECT_TRUE(may_serve_inline(t)) << t;
  }
  for (const char* t : {"image/svg+xml", "text/html", "application/pdf", "text/plain",
                        "application/octet-stream", "application/xhtml+xml"}) {
    EXPECT_FALSE(may_serve_inline(t)) << t;
  }
}

// The limit is inclusive: 10485760 bytes, ten mebibytes, pass, and one more byte is refused with
// exactly this message.
TEST(AttachmentRules, FilesAreAtMostTenMebibytes) {
  EXPECT_EQ(status_of(check_attachment_size(10485760)), 0);
  EXPECT_EQ(check_attachment_size(10485761).refusal(), bad_request("Files can be up to 10 MB"));
}

// The first argument is the bytes already stored and the second is the upload. A total of exactly
// 524288000 passes, and 409 marks the space as full. A plain 64-bit unsigned sum of 1 and
// UINT64_MAX wraps to 0.
TEST(AttachmentRules, ASpaceStoresAtMostFiveHundredMebibytes) {
  EXPECT_EQ(status_of(check_space_storage(0, 10485760)), 0);
  EXPECT_EQ(status_of(check_space_storage(524288000 - 10, 10)), 0);
  EXPECT_EQ(status_of(check_space_storage(524288000 - 10, 11)), 409);
  EXPECT_EQ(status_of(check_space_storage(524288000, 0)), 0);
  // A count already past the limit, or a huge upload, never wraps around.
  EXPECT_EQ(status_of(check_space_storage(600000000, 0)), 409);
  EXPECT_EQ(status_of(check_space_storage(1, UINT64_MAX)), 409);
}

// A JPEG head passes at size 2000 but is refused one byte over ten mebibytes, and a PNG head is
// refused even at 2000.
TEST(AttachmentRules, ThumbnailsAreJpegs) {
  EXPECT_EQ(status_of(check_thumbnail(kJpeg, 2000)), 0);
  EXPECT_EQ(status_of(check_thumbnail(kPng, 2000)), 400);
  EXPECT_EQ(status_of(check_thumbnail(kJpeg, 10485761)), 400);
}

// Both values absent is accepted, giving no dimensions. If only one is given, or either is not a
// plain positive decimal that fits, the pair is refused. "99999999999" is past what a 32-bit int
// holds.
TEST(AttachmentRules, DimensionsComeInPairsOfPositiveNumbers) {
  EXPECT_EQ(*check_dimensions(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(*check_dimensions("640", "480"), (std::pair{640, 480}));
  EXPECT_FALSE(check_dimensions("640", std::nullopt));
  for (const char* bad : {"0", "-1", "12px", "", " 1", "1.5", "99999999999"}) {
    EXPECT_FALSE(check_dimensions(bad, "10")) << bad;
  }
}

}  // namespace
}  // namespace banterly::chat::rules
