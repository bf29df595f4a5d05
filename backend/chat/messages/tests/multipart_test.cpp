/*
 * Tests the multipart/form-data helpers. form_boundary reads the boundary from a Content-Type
 * value, matches the media type in any case and removes quotes, and gives nothing when the
 * boundary is missing or empty. parse_form splits a body into its named parts in order and keeps
 * their bytes exactly.
 */
#include "chat/messages/multipart.hpp"

#include <gtest/gtest.h>

#include <string>

namespace banterly::chat::messages {
namespace {

using namespace std::string_literals;

TEST(FormBoundary, ReadsPlainAndQuotedBoundaries) {
  EXPECT_EQ(form_boundary("multipart/form-data; boundary=abc"), "abc");
  EXPECT_EQ(form_boundary("Multipart/Form-Data; boundary=\"a b\""), "a b");
  EXPECT_EQ(form_boundary("application/json"), std::nullopt);
  EXPECT_EQ(form_boundary("multipart/form-data"), std::nullopt);
  EXPECT_EQ(form_boundary("multipart/form-data; boundary="), std::nullopt);
}

TEST(ParseForm, SplitsFieldsAndFilesInOrderKeepingBinaryData) {
  // The file part holds NUL bytes, a CRLF and a "--" that is not followed by the boundary, so the
  // parser must match the whole CRLF--XY delimiter and not stop at the first dash pair.
  std::string body =
      "--XY\r\nContent-Disposition: form-data; "
      "name=\"filename\"\r\n\r\nr\xC3\xA9sum\xC3\xA9.pdf\r\n"
      "--XY\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n\x00\x01\r\n--\xFF\r\n"
      "--XY--\r\n"s;
  auto parts = parse_form(body, "XY");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "filename");
  EXPECT_EQ((*parts)[0].data, "r\xC3\xA9sum\xC3\xA9.pdf");
  EXPECT_EQ((*parts)[1].name, "file");
  EXPECT_EQ((*parts)[1].filename, "a.bin");
  EXPECT_EQ((*parts)[1].content_type, "application/octet-stream");
  EXPECT_EQ((*parts)[1].data, "\x00\x01\r\n--\xFF"s);
}

TEST(ParseForm, RefusesMalformedBodies) {
  // In order, these bodies lack any delimiter, a closing delimiter, a Content-Disposition header,
  // and a form-data disposition.
  for (const std::string& body : {
           "no delimiter at all"s,
           "--XY\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nunterminated"s,
           "--XY\r\nContent-Type: text/plain\r\n\r\nno name\r\n--XY--"s,
           "--XY\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--XY--"s,
       }) {
    EXPECT_FALSE(parse_form(body, "XY")) << body;
  }
}

}  // namespace
}  // namespace banterly::chat::messages
