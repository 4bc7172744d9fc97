// The hexadecimal reader the URL and USC2 decoders share, against StrToIntExA/W where the live
// calls are at hand.
#include <gtest/gtest.h>

#include <string>

#include "encoding/hex_reader.h"

#ifdef _WIN32
#include "support/windows_api.h"
#endif

namespace {

TEST(HexReader, ReadsDigitsUpToTheFirstNonDigit) {
  struct Case {
    const char* chars;
    bool ok;
    int32_t value;  // after starting from 77
  } cases[] = {
      {"41", true, 0x41},   {"4a", true, 0x4A},     {"4A", true, 0x4A}, {"4G", true, 4},
      {"00", true, 0},      {"ff", true, 0xFF},     {"ZZ", false, 77},  {" 4", false, 77},
      {"-1", false, 77},    {"+1", false, 77},      {"x1", false, 77},  {"\xD6\xD0", false, 77},
      {"12G4", true, 0x12}, {"FFFF", true, 0xFFFF}, {"0x12", true, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 77;
    int n = static_cast<int>(std::char_traits<char>::length(c.chars));
    EXPECT_EQ(prisk::ReadHexAfter0x(c.chars, n, value), c.ok) << c.chars;
    EXPECT_EQ(value, c.value) << c.chars;
    std::u16string wide(c.chars, c.chars + n);
    int32_t wideValue = 77;
    if (static_cast<unsigned char>(c.chars[0]) >= 0x80) continue;
    EXPECT_EQ(prisk::ReadHexAfter0x(wide.data(), n, wideValue), c.ok) << c.chars;
    EXPECT_EQ(wideValue, c.value) << c.chars;
  }
  // A full-width digit is no digit.
  int32_t value = 5;
  const char16_t fullWidth[] = {0xFF11, 0xFF12};
  EXPECT_FALSE(prisk::ReadHexAfter0x(fullWidth, 2, value));
  EXPECT_EQ(value, 5);
}

#ifdef _WIN32
// "0x" and every pair of printable ASCII characters through the live calls: same success, same
// value, and on failure the output left as it was. (Beyond ASCII Wine's calls accept bytes and
// units that Windows does not read as digits; the reader keeps to Windows.)
TEST(HexReader, MatchesStrToIntExOverPrintableAscii) {
  int mismatches = 0;
  for (int a = 0x20; a < 0x7F; ++a) {
    for (int b = 0x20; b < 0x7F; ++b) {
      char narrow[5] = {'0', 'x', static_cast<char>(a), static_cast<char>(b), 0};
      wchar_t wide[5] = {L'0', L'x', static_cast<wchar_t>(a), static_cast<wchar_t>(b), 0};
      int liveA = 1234, liveW = 1234;
      int32_t ours = 1234;
      BOOL okA = StrToIntExA(narrow, STIF_SUPPORT_HEX, &liveA);
      BOOL okW = StrToIntExW(wide, STIF_SUPPORT_HEX, &liveW);
      bool ok = prisk::ReadHexAfter0x(narrow + 2, 2, ours);
      if ((okA != 0) != ok || (okW != 0) != ok || liveA != ours || liveW != ours) {
        if (++mismatches < 10) ADD_FAILURE() << narrow;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}
#endif

}  // namespace
