/*
 * Checks that format_iso prints UTC with milliseconds, and that parse_iso accepts dates, fractions
 * and offsets but refuses impossible dates and trailing text.
 */
#include "backend/util/time.hpp"

#include <gtest/gtest.h>

namespace banterly {
namespace {

TEST(Time, FormatsAndParsesCanonicalTexts) {
  EXPECT_EQ(format_iso(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(format_iso(*parse_iso("2026-03-02T09:05:07.25Z")), "2026-03-02T09:05:07.250Z");
  EXPECT_EQ(format_iso(*parse_iso("2026-03-01")), "2026-03-01T00:00:00.000Z");
  EXPECT_EQ(format_iso(*parse_iso("2026-03-02T01:00:00+02:00")), "2026-03-01T23:00:00.000Z");
  // A -01:30 offset without a colon adds 1:30 to 23:59:59 on a leap day, landing at 01:29:59 on
  // March 1.
  EXPECT_EQ(format_iso(*parse_iso("2024-02-29T23:59:59-0130")), "2024-03-01T01:29:59.000Z");
}

TEST(Time, RefusesWhatIsNotATime) {
  for (const char* text : {"", "yesterday", "2026-02-30", "2025-02-29", "2026-13-01",
                           "2026-03-01T24:00", "2026-03-01T10:00Zjunk", "2026-03-01T10:00:00.Z"}) {
    EXPECT_FALSE(parse_iso(text)) << text;
  }
}

}  // namespace
}  // namespace banterly
