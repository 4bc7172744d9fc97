// The host stand-in's own conversions: OLE dates, hex, UTF-8 <-> ANSI (code page 936).
#include <gtest/gtest.h>

#include "hex.h"
#include "ole_date.h"
#include "text_codec.h"

namespace {

// Checks the conversion functions directly, with no host or library: dates between text and a day
// count, bytes to and from hex, and UTF-8 to and from ANSI. Dates and hex report unusable input as
// nullopt, while text conversion puts a question mark for what the code page lacks. DateCase rows
// are used in both directions.
struct DateCase {
  const char* text;
  double ole;
};

TEST(OleDateTest, TextAndOleFormAgreeBothWays) {
  const DateCase cases[] = {
      {"1899-12-30 00:00:00", 0.0},       {"1899-12-30 06:00:00", 0.25},
      {"1900-01-01 00:00:00", 2.0},       {"1900-03-01 00:00:00", 61.0},  // no 29 February 1900
      {"2000-01-01 12:00:00", 36526.5},   {"2000-02-29 18:00:00", 36585.75},
      {"1899-12-29 06:00:00", -1.25},  // before the epoch the fraction still runs forwards
      {"1800-01-01 00:00:00", -36522.0},  {"9999-12-31 00:00:00", 2958465.0},
      {"0100-01-01 00:00:00", -657434.0},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Exact comparison works because the fractions used, quarters of a day, are exact in binary.
    EXPECT_EQ(eplhost::OleDateFromText(c.text), c.ole);
    EXPECT_EQ(eplhost::OleDateToText(c.ole), c.text);
  }
}

TEST(OleDateTest, RoundsToTheSecondAndRejectsWhatIsNoDate) {
  // A tenth of a second before midnight rounds up, and the carry must reach the date as well as
  // the time.
  EXPECT_EQ(eplhost::OleDateToText(1.0 - 0.1 / 86400), "1899-12-31 00:00:00");
  // Day 0 with a time fraction of 0.9999999, under 0.01 s short of midnight, so it rounds into 31
  // December although the number is negative.
  EXPECT_EQ(eplhost::OleDateToText(-0.9999999), "1899-12-31 00:00:00");
  EXPECT_EQ(eplhost::OleDateToText(0.4 / 86400), "1899-12-30 00:00:00");
  EXPECT_EQ(eplhost::OleDateToText(-1.0 / 0.0), std::nullopt);
  // Beyond 2958465, the last day of the year 9999.
  EXPECT_EQ(eplhost::OleDateToText(3e6), std::nullopt);
  for (const char* bad : {"2001-02-29 00:00:00", "2000-13-01 00:00:00", "2000-01-01 24:00:00",
                          "2000-01-01 00:60:00", "2000-1-1 00:00:00", "2000-01-01T00:00:00",
                          "2000-01-01 00:00", "", "0000-01-01 00:00:00"}) {
    EXPECT_EQ(eplhost::OleDateFromText(bad), std::nullopt) << bad;
  }
}

TEST(HexTest, UpperCaseOutAndEitherCaseIn) {
  // The length is given because the bytes start with a NUL, which would otherwise end the string
  // at once.
  EXPECT_EQ(eplhost::ToHex(std::string("\x00\xAB\x7f", 3)), "00AB7F");
  EXPECT_EQ(eplhost::FromHex("00ab7F"), std::string("\x00\xAB\x7F", 3));
  // Empty input is a valid, empty byte string, distinct from the nullopt of a failure.
  EXPECT_EQ(eplhost::FromHex(""), std::string());
  EXPECT_EQ(eplhost::FromHex("ABC"), std::nullopt);
  EXPECT_EQ(eplhost::FromHex("0G"), std::nullopt);
  EXPECT_EQ(eplhost::FromHex("0 "), std::nullopt);
}

TEST(TextCodecTest, ConvertsAsCodePage936) {
  EXPECT_EQ(eplhost::Utf8ToAnsi("澄砾 a"), "\xB3\xCE\xC0\xF9 a");
  EXPECT_EQ(eplhost::AnsiToUtf8("\xB3\xCE\xC0\xF9 a"), "澄砾 a");
  // Windows' code page 936 has the euro sign at 0x80.
  EXPECT_EQ(eplhost::AnsiToUtf8("\x80"), "€");
  EXPECT_EQ(eplhost::Utf8ToAnsi("€"), "\x80");
  // Characters code page 936 lacks; beyond U+FFFF the conversion goes unit by unit of UTF-16.
  EXPECT_EQ(eplhost::Utf8ToAnsi("한"), "?");
  EXPECT_EQ(eplhost::Utf8ToAnsi("\xF0\x9F\x98\x80"), "??");
  EXPECT_EQ(eplhost::AnsiToUtf8(""), "");
}

}  // namespace
