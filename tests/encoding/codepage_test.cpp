// Code-page conversions: the converter's slots and counts, Windows' UTF-8 substitutions, and the
// four commands through the host stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/codepage_converter.h"
#include "support/host_session.h"
#include "support/wine.h"

namespace {

using nlohmann::json;
using prisk::CodePageConverter;
using prisk_test::FromHex;
using prisk_test::ResultHex;
using prisk_test::RunningUnderWine;
using prisk_test::ToHex;
using prisk_test::UnitsHex;

std::u16string Utf8Units(const std::string& bytes) {
  CodePageConverter c;
  const char16_t* u = c.Utf8ToUtf16(bytes.data(), static_cast<int32_t>(bytes.size()));
  return u == nullptr ? std::u16string() : std::u16string(u, c.utf16Length());
}

// Which invalid sequences give how many U+FFFD, as MultiByteToWideChar(CP_UTF8, 0) gives them.
TEST(Utf8ToUtf16, SubstitutesMalformedSequencesAsWindows) {
  struct Case {
    const char* hex;
    const char* units;
  } cases[] = {
      {"E4B8AD", "4E2D "},
      {"F09F9880", "D83D DE00 "},  // a supplementary character is a surrogate pair
      {"EFBBBF41", "FEFF 0041 "},  // no byte-order mark handling
      {"80", "FFFD "},             // a stray continuation byte
      {"C080", "FFFD FFFD "},      // C0 and C1 never start a character
      {"C1BF41", "FFFD FFFD 0041 "},
      {"E08080", "FFFD FFFD "},         // overlong: E0 80 is one piece, 80 another
      {"EDA080", "FFFD FFFD "},         // an encoded surrogate
      {"F0808080", "FFFD FFFD FFFD "},  // overlong four-byte form
      {"F4908080", "FFFD FFFD FFFD "},  // beyond U+10FFFF
      {"F58080", "FFFD FFFD FFFD "},    // F5-FF never start a character
      {"FF41", "FFFD 0041 "},
      {"E44142", "FFFD 0041 0042 "},  // a start cut short keeps the byte that cut it
      {"E4B841", "FFFD 0041 "},
      {"F09F9841", "FFFD 0041 "},
      {"E4B8", "FFFD "},  // cut short by the end of the input
      {"F09F98", "FFFD "},
      {"C3", "FFFD "},
      {"41004200", "0041 0000 0042 0000 "},  // zero bytes inside the count are converted
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitsHex(Utf8Units(FromHex(c.hex))), c.units) << c.hex;
  }
}

// Windows reads the bytes after a lead byte one by one, also at the end of the input. Wine
// instead drops everything from a lead byte to the end when the input ends before the length
// the lead byte announces ("E4 41" gives U+FFFD alone there): a known Wine deviation, so under
// Wine this test is skipped rather than made to expect Wine's output.
TEST(Utf8ToUtf16, StartCutShortAtTheEndKeepsTheFollowingBytes) {
  if (RunningUnderWine()) GTEST_SKIP() << "known Wine deviation from Windows";
  struct Case {
    const char* hex;
    const char* units;
  } cases[] = {
      {"E441", "FFFD 0041 "},
      {"F04142", "FFFD 0041 0042 "},
      {"41F0E4", "0041 FFFD FFFD "},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitsHex(Utf8Units(FromHex(c.hex))), c.units) << c.hex;
}

TEST(Utf16ToUtf8, LoneSurrogatesBecomeReplacementCharacters) {
  struct Case {
    std::u16string units;
    const char* hex;
  } cases[] = {
      {u"A\u4E2D", "41E4B8AD"},
      {std::u16string{0xD83D, 0xDE00}, "F09F9880"},
      {std::u16string{0xD83D, u'A'}, "EFBFBD41"},
      {std::u16string{0xDE00, 0xD83D}, "EFBFBDEFBFBD"},
      {std::u16string{u'A', 0xD800}, "41EFBFBD"},
      {std::u16string{0x07FF, 0x0800, 0xFFFF}, "DFBFE0A080EFBFBF"},
  };
  for (const Case& c : cases) {
    CodePageConverter conv;
    const char* out = conv.Utf16ToUtf8(c.units.data(), static_cast<int32_t>(c.units.size()));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ToHex(std::string(out, conv.utf8Length())), c.hex);
  }
}

TEST(CodePageConverter, SlotsCountsAndTerminators) {
  CodePageConverter c;
  // A null source or a count of 0 leaves the slot as it was.
  ASSERT_NE(c.AnsiToUtf16("\xD6\xD0"
                          "A",
                          -1),
            nullptr);
  EXPECT_EQ(c.utf16Length(), 2);
  EXPECT_EQ(c.AnsiToUtf16(nullptr, 5), nullptr);
  EXPECT_EQ(c.AnsiToUtf16("x", 0), nullptr);
  ASSERT_NE(c.utf16(), nullptr);
  EXPECT_EQ(std::u16string(c.utf16()), u"\u4E2DA");
  // An explicit count converts zero bytes too; the slot is terminated after the count.
  const char16_t* u = c.AnsiToUtf16("A\0B", 3);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(std::u16string(u, 4), std::u16string(u"A\0B\0", 4));
  // A conversion that gives nothing empties the slot.
  EXPECT_EQ(c.Utf16ToAnsi(u"", -1), nullptr);
  EXPECT_EQ(c.ansi(), nullptr);
  EXPECT_EQ(c.ansiLength(), 0);
  // The compositions stop at the first NUL of their source.
  const char* utf8 = c.AnsiToUtf8("\xD6\xD0\0\xCE\xC4", 5);
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(ToHex(std::string(utf8, c.utf8Length())), "E4B8AD");
  const char* ansi = c.Utf8ToAnsi("\xE6\x96\x87", -1);
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(ToHex(std::string(ansi, c.ansiLength() + 1)), "CEC400");
  // A source that starts with NUL gives nothing at the second step.
  EXPECT_EQ(c.Utf8ToAnsi("\0A", 2), nullptr);
  EXPECT_EQ(c.ansi(), nullptr);
  // The compositions write only their result slot: the UTF-16 slot still holds "A\0B".
  EXPECT_EQ(c.utf16Length(), 3);
  EXPECT_EQ(c.utf16(), u);
}

TEST(CodePageConverter, AnsiSideOfCodePage936) {
  struct Case {
    const char* ansiHex;
    std::u16string units;
  } cases[] = {
      {"D6D0CEC4", u"\u4E2D\u6587"},
      {"80", u"\u20AC"},  // the euro sign is a single byte
      {"FF", u"\uF8F5"},
      {"81", u"?"},                         // a lead byte at the end
      {"8100", std::u16string(u"?\0", 2)},  // a lead byte before a zero byte
      {"8130", u"?"},                       // an undefined pair consumes both bytes
      {"AAA1", u"\uE000"},                  // user-defined area to the private use area
      {"A1A1", u"\u3000"},
  };
  for (const Case& c : cases) {
    std::string bytes = FromHex(c.ansiHex);
    CodePageConverter conv;
    const char16_t* u = conv.AnsiToUtf16(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_NE(u, nullptr) << c.ansiHex;
    EXPECT_EQ(UnitsHex(std::u16string(u, conv.utf16Length())), UnitsHex(c.units)) << c.ansiHex;
  }
  // Units code page 936 lacks become "?", each unit of a surrogate pair on its own.
  CodePageConverter conv;
  std::u16string units{0xD83D, 0xDE00, u'A', 0x4E2D, 0x0E01};
  const char* a = conv.Utf16ToAnsi(units.data(), static_cast<int32_t>(units.size()));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ToHex(std::string(a, conv.ansiLength())), "3F3F41D6D03F");
}

// Tens of megabytes convert whole, with exact lengths.
TEST(CodePageConverter, LargeTextRoundTrip) {
  std::string gbk;
  for (int i = 0; i < 4'000'000; ++i)
    gbk +=
        "\xD6\xD0\xCE\xC4"
        "ab";
  CodePageConverter c;
  const char* utf8 = c.AnsiToUtf8(gbk.data(), static_cast<int32_t>(gbk.size()));
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(c.utf8Length(), 4'000'000 * 8);
  std::string copy(utf8, c.utf8Length());
  const char* back = c.Utf8ToAnsi(copy.data(), static_cast<int32_t>(copy.size()));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(c.ansiLength(), static_cast<int32_t>(gbk.size()));
  EXPECT_TRUE(std::string(back, c.ansiLength()) == gbk);
}

json Text(const std::string& utf8) { return {{"text", utf8}}; }
json TextHex(const std::string& hex) { return {{"text_hex", hex}}; }
json Bin(const std::string& hex) { return {{"bin_hex", hex}}; }

TEST(CodePageCommands, TableOfCases) {
  prisk_test::HostSession host;
  struct Case {
    const char* command;
    json arg;
    const char* expected;
  } cases[] = {
      {"澄砾ANSI转UTF8", TextHex("D6D0CEC4"), "E4B8ADE69687"},
      {"澄砾ANSI转UTF8", Text("plain"), "706C61696E"},
      {"澄砾ANSI转UTF8", Text(""), "null"},
      {"澄砾ANSI转UNICODE", Text("A"), "4100"},
      {"澄砾ANSI转UNICODE", TextHex("D6D080"), "2D4EAC20"},
      {"澄砾ANSI转UNICODE", {{"text_null", true}}, "null"},
      {"澄砾UNICODE转ANSI", Bin("410042"), "41"},  // the odd last byte is ignored
      {"澄砾UNICODE转ANSI", Bin("41"), "null"},
      {"澄砾UNICODE转ANSI", Bin("410000004200"), "41"},  // the text ends at the zero unit
      {"澄砾UNICODE转ANSI", Bin("FFFE2D4E"), "3FD6D0"},  // U+FEFF is a character like others
      {"澄砾UNICODE转ANSI", Bin("3DD800DE"), "3F3F"},    // an emoji has no ANSI form
      {"澄砾UNICODE转ANSI", {{"bin_null", true}}, "null"},
      {"澄砾UTF8转ANSI", Bin("E4B8AD00E69687"), "D6D0"},  // stops at the zero byte
      {"澄砾UTF8转ANSI", Bin("EFBBBF41"), "3F41"},
      {"澄砾UTF8转ANSI", Bin("41FF42E44143"), "413F423F4143"},
      {"澄砾UTF8转ANSI", TextHex("E4B8AD"), "D6D0"},  // a text's bytes read as UTF-8
      {"澄砾UTF8转ANSI", {{"int", 65}}, "null"},
      {"澄砾UTF8转ANSI", Bin("F09F9880"), "3F3F"},
  };
  for (const Case& c : cases) {
    json answer = host.Call(c.command, json::array({c.arg}));
    EXPECT_EQ(ResultHex(answer), c.expected) << c.command << " " << c.arg.dump();
  }
  host.ExpectCleanAudit();
}

TEST(CodePageCommands, HugeAndInvalidInputNeverFails) {
  prisk_test::HostSession host;
  // 12 MB of bytes that are mostly not valid UTF-8.
  std::string junk;
  for (int i = 0; i < 3'000'000; ++i) junk += "\xE4\x41\xC0\xFF";
  json answer = host.Call("澄砾UTF8转ANSI", json::array({Bin(ToHex(junk))}));
  std::string hex = ResultHex(answer);
  ASSERT_EQ(hex.size(), 3'000'000u * 4 * 2);
  EXPECT_EQ(hex.substr(0, 16), "3F413F3F3F413F3F");
  host.ExpectCleanAudit();
}

}  // namespace
