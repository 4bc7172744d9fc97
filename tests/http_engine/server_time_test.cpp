// Server time: the Date text made of a header, the platform's parser on that text, and the
// host's date-time value made of calendar fields.
#include <gtest/gtest.h>

#include "http/server_time.h"
#include "platform/clock.h"

namespace {

using prisk::http::DateTextFromHeader;

// The text after the comma is cut at blanks into day, month, year and time, then put together as
// year-month-day time. A piece counts only when a blank follows it, and a missing one becomes 0.
// So "06-Nov-94 08:49:37 GMT" gives day "06-Nov-94", month "08:49:37" and 0 for the rest. An
// unknown month name passes through in lower case.
TEST(ServerTime, DateTextFromHeader) {
  const std::pair<const char*, const char*> cases[] = {
      {"Tue, 15 Nov 1994 08:12:31 GMT", "1994-11-15 08:12:31"},
      {"Wed, 04 Jun 2025 01:02:03 GMT", "2025-06-04 01:02:03"},
      {"Fri, 04 JUL 2025 01:02:03 GMT", "2025-07-04 01:02:03"},
      {"Mon, 01 Sept 2025 01:02:03 GMT", "2025-09-01 01:02:03"},
      {"Mon, 01 Foo 2025 01:02:03 GMT", "2025-foo-01 01:02:03"},
      {"Tue, 15 Nov 1994 08:12:31", "1994-11-15 0"},  // no blank after the time
      {"Sunday, 06-Nov-94 08:49:37 GMT", "0-08:49:37-06-Nov-94 0"},
      {", ", "0-0-0 0"},
  };
  for (const auto& [header, expected] : cases) {
    EXPECT_EQ(DateTextFromHeader(header).value_or("(none)"), expected) << header;
  }
  // Without a comma there is no value at all, unlike ", ", which still yields a text of zeros.
  EXPECT_FALSE(DateTextFromHeader("Sun Nov  6 08:49:37 1994"));
  EXPECT_FALSE(DateTextFromHeader(""));
}

TEST(ServerTime, PlatformParserOnBuiltTexts) {
  auto parsed = prisk::platform::ParseDateTime("1994-11-15 08:12:31");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->year, 1994);
  EXPECT_EQ(parsed->month, 11);
  EXPECT_EQ(parsed->day, 15);
  EXPECT_EQ(parsed->hour, 8);
  EXPECT_EQ(parsed->minute, 12);
  EXPECT_EQ(parsed->second, 31);
  // The first two texts are what DateTextFromHeader makes of odd headers, so this parser is where
  // they are turned down; the others have the right shape but a month, day or hour out of range.
  for (const char* bad : {"2025-foo-01 01:02:03", "0-08:49:37-06-Nov-94 0", "1994-13-15 08:12:31",
                          "1994-02-30 08:12:31", "1994-11-15 25:00:00"}) {
    EXPECT_FALSE(prisk::platform::ParseDateTime(bad)) << bad;
  }
}

TEST(ServerTime, OleDateFromFields) {
  prisk::platform::CalendarTime fields;
  fields.year = 1994;
  fields.month = 11;
  fields.day = 15;
  fields.hour = 8;
  fields.minute = 12;
  fields.second = 31;
  // 1994-11-15 is day 34653 after 1899-12-30.
  EXPECT_DOUBLE_EQ(prisk::http::OleDateFromFields(fields),
                   34653.0 + (8 * 3600 + 12 * 60 + 31) / 86400.0);
  // The day count starts here, so midnight of this date is exactly 0.
  fields = {1899, 12, 30, 0, 0, 0};
  EXPECT_DOUBLE_EQ(prisk::http::OleDateFromFields(fields), 0.0);
}

TEST(ServerTime, LocalSecondsRoundTripAndRange) {
  prisk::platform::CalendarTime fields{2020, 2, 29, 12, 34, 56};
  auto seconds = prisk::platform::LocalSeconds(fields);
  ASSERT_TRUE(seconds);
  auto back = prisk::platform::LocalTimeFromSeconds(*seconds);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->year, 2020);
  EXPECT_EQ(back->day, 29);
  EXPECT_EQ(back->second, 56);
  // A date before the range gives 0, not an absent value; the fallback of -1 keeps the two apart.
  // A date past the range gives no value.
  EXPECT_EQ(prisk::platform::LocalSeconds({1899, 1, 1, 0, 0, 0}).value_or(-1), 0);
  EXPECT_FALSE(prisk::platform::LocalSeconds({2040, 1, 1, 0, 0, 0}));
}

}  // namespace
