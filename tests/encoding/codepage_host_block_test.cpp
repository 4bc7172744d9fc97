// ANSI to UTF-8 and back written straight into the host's text block: the block's size comes
// from a bound on the result, so every input that reaches the bound, or leaves the block kept in
// place or moved to an exact one, must give what the two steps through UTF-16 give.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "encoding/codepage_converter.h"
#include "platform/codepage.h"
#include "support/host_session.h"

namespace {

using nlohmann::json;
using prisk::AnsiToUtf8Bound;
using prisk::CodePageConverter;
using prisk::Utf8ToAnsiBound;
using prisk_test::ResultHex;
using prisk_test::ToHex;

// The reference: the conversion to UTF-16, then the units up to the first zero unit on.
std::string ThroughUnits(const std::string& bytes, bool fromAnsi) {
  CodePageConverter c;
  const auto count = static_cast<int32_t>(bytes.size());
  const char16_t* units =
      fromAnsi ? c.AnsiToUtf16(bytes.data(), count) : c.Utf8ToUtf16(bytes.data(), count);
  if (units == nullptr) return {};
  const char* out = fromAnsi ? c.Utf16ToUtf8(units, -1) : c.Utf16ToAnsi(units, -1);
  if (out == nullptr) return {};
  return std::string(out, fromAnsi ? c.utf8Length() : c.ansiLength());
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; ++i) s += piece;
  return s;
}

std::string HexOrNull(const std::string& bytes) { return bytes.empty() ? "null" : ToHex(bytes); }

// ANSI texts that reach the bound (80 and FF give three bytes each, pairs three), exceed the
// count of 80 and FF that is looked for, or leave a third of the block unused (ASCII).
const std::string kAnsiTexts[] = {
    std::string(5000, '\x80'),                      // every byte a character of three
    std::string(5000, '\xFF'),                      // more of them than the bound looks for
    Repeat("\xD6\xD0\xCE\xC4", 3000) + "\x80\xFF",  // Chinese with a few stand-alone wide bytes
    Repeat("\x80" + std::string(70, 'a'), 100),     // just under the count looked for
    std::string(100000, 'a'),                       // the block half as large again as the text
    Repeat("\xA1\xA4", 4000),                       // pairs that give two bytes (U+00B7)
    Repeat("\x81\x30", 4000),                       // undefined pairs: "?" each
    Repeat("\xD6\xD0", 4000) + "\x81",              // a lead byte alone at the end
    Repeat("\xD6"
           "a",
           4000),  // pairs with an ASCII trail byte
    "\x80",
    "\xD6",
};

TEST(CodePageHostBlock, AnsiToUtf8BoundHoldsAndCommandMatchesTheTwoSteps) {
  prisk_test::HostSession host;
  for (const std::string& text : kAnsiTexts) {
    const std::string expected = ThroughUnits(text, true);
    const auto count = static_cast<int32_t>(text.size());
    EXPECT_LE(static_cast<int64_t>(expected.size()), AnsiToUtf8Bound(text.data(), count))
        << text.size();
    json answer = host.Call("澄砾ANSI转UTF8", json::array({{{"text_hex", ToHex(text)}}}));
    EXPECT_EQ(ResultHex(answer), HexOrNull(expected)) << text.size();
  }
  host.ExpectCleanAudit();
}

// The conversion that stores three bytes a character fits a buffer of the result and two bytes
// (AddressSanitizer sees a store past it).
TEST(CodePageHostBlock, AnsiToUtf8WithSlackStaysInTheResultAndTwoBytes) {
  for (const std::string& text : kAnsiTexts) {
    const std::string expected = ThroughUnits(text, true);
    const auto room = static_cast<int32_t>(expected.size()) + 2;
    auto out = std::make_unique<char[]>(static_cast<size_t>(room));
    const int32_t n = prisk::platform::AnsiToUtf8WithSlack(
        text.data(), static_cast<int32_t>(text.size()), out.get(), room);
    EXPECT_EQ(std::string(out.get(), n), expected) << text.size();
  }
}

// For Chinese text the bound is the result's size; for ASCII half as much again.
TEST(CodePageHostBlock, AnsiToUtf8BoundIsTightForChineseText) {
  const std::string chinese = Repeat("\xD6\xD0\xCE\xC4", 1000);
  EXPECT_EQ(AnsiToUtf8Bound(chinese.data(), 4000), 6000);
  EXPECT_EQ(AnsiToUtf8Bound("\x80\xFF", 2), 6);
  EXPECT_EQ(AnsiToUtf8Bound("ab", 2), 3);
  EXPECT_EQ(AnsiToUtf8Bound("a", 1), 2);
}

// UTF-8 that gives one byte a byte (ASCII, stray continuation bytes, malformed starts), two of
// three (Chinese), half (four-byte characters: the block moves to an exact one) or much less
// (a zero byte early in a byte set).
TEST(CodePageHostBlock, Utf8ToAnsiCommandMatchesTheTwoSteps) {
  const std::string chinese = Repeat("\xE4\xB8\xAD\xE6\x96\x87", 3000);
  const std::string inputs[] = {
      std::string(100000, 'a'),
      std::string(5000, '\x80'),
      Repeat("\xC0\xFF\xE4\x41", 2000),
      chinese,
      chinese + "a",
      Repeat("\xF0\x9F\x98\x80", 3000),
      Repeat("\xC2\xB7", 3000),
      chinese.substr(0, 30) + std::string(1, '\0') + chinese,
      std::string(1, '\0') + chinese,
      chinese.substr(0, 2),
  };
  prisk_test::HostSession host;
  for (const std::string& bytes : inputs) {
    const std::string expected = ThroughUnits(bytes, false);
    EXPECT_LE(static_cast<int64_t>(expected.size()),
              Utf8ToAnsiBound(static_cast<int32_t>(bytes.size())));
    json answer = host.Call("澄砾UTF8转ANSI", json::array({{{"bin_hex", ToHex(bytes)}}}));
    EXPECT_EQ(ResultHex(answer), HexOrNull(expected)) << bytes.size();
  }
  host.ExpectCleanAudit();
}

}  // namespace
