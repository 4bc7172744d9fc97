// The committed code page 936 tables and the portable UTF-8 codec against Windows itself: on
// the Windows build the live MultiByteToWideChar / WideCharToMultiByte over the whole range, so
// that the Linux stand-in can never drift; on every build the facts of code page 936 that
// matter most, and the lowercase mapping.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "encoding/cp936_lower.h"
#include "platform/posix/codepage/cp936_codec.h"
#include "platform/posix/codepage/utf8_codec.h"
#include "support/test_hex.h"
#include "support/wine.h"

#ifdef _WIN32
#include "support/windows_api.h"
#endif

namespace {

namespace cp936 = prisk::cp936;
using prisk_test::RunningUnderWine;
using prisk_test::ToHex;

std::u16string Decode(const std::string& bytes) {
  char16_t out[16];
  int32_t n = cp936::ToWide(bytes.data(), static_cast<int32_t>(bytes.size()), out, 16);
  EXPECT_EQ(n, cp936::ToWide(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr, 0));
  return std::u16string(out, n);
}

std::string Encode(const std::u16string& units) {
  char out[32];
  int32_t n = cp936::FromWide(units.data(), static_cast<int32_t>(units.size()), out, 32);
  EXPECT_EQ(n, cp936::FromWide(units.data(), static_cast<int32_t>(units.size()), nullptr, 0));
  return std::string(out, n);
}

TEST(Cp936Tables, WellKnownCharacters) {
  struct Case {
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},
      {"\x80", u"\u20AC"},
      {"\xFF", u"\uF8F5"},
      {"\xA1\xA1", u"\u3000"},
      {"\x81\x40", u"\u4E02"},  // the first GBK extension character
      {"\xA2\xE3", u"\uE76C"},  // codes GB 18030 later filled stay in the private use area
      {"\xAA\xA1", u"\uE000"},  // user-defined areas map to the private use area
      {"\xF8\xA1", u"\uE234"},
      {"\xA1\x40", u"\uE4C6"},
      {"\xFE\x50", u"\uE815"},
      {"\x81\x7F", u"?"},  // an undefined pair: one "?" for both bytes
      {"\x81\x0A"
       "A",
       u"?A"},  // the byte after a lead byte belongs to it
      {"\xFE", u"?"},
      {std::string("\x81\0A", 3), std::u16string(u"?\0A", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.units) << ToHex(c.bytes);
  }
  EXPECT_EQ(Encode(u"\u4E2D\u20AC\uE000"), "\xD6\xD0\x80\xAA\xA1");
  EXPECT_EQ(Encode(u"\u00E9\u0E01\xFFFD"), "\xA8\xA6??");  // é exists; Thai and U+FFFD do not
  EXPECT_EQ(Encode(std::u16string{0xD83D, 0xDE00}), "??");
}

TEST(Cp936Lower, LettersOfEveryScriptThatHasCase) {
  struct Case {
    uint16_t upper;
    uint16_t lower;
  } cases[] = {
      {'A', 'a'},       {'Z', 'z'},       {'a', 'a'},       {'@', '@'},       {0xC1, 0xC1},
      {0xA3C1, 0xA3E1},  // full-width A
      {0xA3DA, 0xA3FA},  // full-width Z
      {0xA6A1, 0xA6C1},  // Greek Alpha
      {0xA6B8, 0xA6D8},  // Greek Omega
      {0xA7A1, 0xA7D1},  // Cyrillic A
      {0xA7A7, 0xA7D7},  // Cyrillic Io, out of the alphabet's order
      {0xA7C1, 0xA7F1},  // Cyrillic Ya
      {0xA2F1, 0xA2A1},  // Roman numeral one
      {0xA2FA, 0xA2AA},  // Roman numeral ten
      {0xA3E1, 0xA3E1}, {0xD6D0, 0xD6D0}, {0xA1A1, 0xA1A1}, {0xA8A4, 0xA8A4},  // pinyin letters
                                                                               // have no capital in
                                                                               // the code page
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prisk::Cp936ToLower(c.upper), c.lower) << std::hex << c.upper;
  }
}

// The one-pass ANSI <-> UTF-8 conversions the Linux converter uses must give exactly what the
// two steps through UTF-16 give, the second step reading up to the first zero unit; with room
// to spare, with the exact room (the checked path) and as a size query alike.
std::string ThroughUtf16ToUtf8(const std::string& ansi) {
  char16_t units[64];
  int32_t n = cp936::ToWide(ansi.data(), static_cast<int32_t>(ansi.size()), units, 64);
  int32_t upToZero = 0;
  while (upToZero < n && units[upToZero] != 0) ++upToZero;
  char out[192];
  return std::string(out, prisk::utf8::FromWide(units, upToZero, out, 192));
}

std::string ThroughUtf16ToAnsi(const std::string& utf8) {
  char16_t units[64];
  int32_t n = prisk::utf8::ToWide(utf8.data(), static_cast<int32_t>(utf8.size()), units, 64);
  int32_t upToZero = 0;
  while (upToZero < n && units[upToZero] != 0) ++upToZero;
  char out[128];
  return std::string(out, cp936::FromWide(units, upToZero, out, 128));
}

template <class Direct>
void ExpectDirectEquals(Direct direct, const std::string& in, const std::string& expected,
                        int& mismatches) {
  char roomy[256];
  char exact[256];
  int32_t count = static_cast<int32_t>(in.size());
  int32_t size = direct(in.data(), count, nullptr, 0);
  int32_t a = direct(in.data(), count, roomy, 256);
  int32_t b = expected.empty() ? 0 : direct(in.data(), count, exact, size);
  bool same = size == static_cast<int32_t>(expected.size()) && a == size &&
              std::string(roomy, a) == expected && b == size && std::string(exact, b) == expected;
  if (!same && ++mismatches < 10) ADD_FAILURE() << ToHex(in);
}

TEST(Cp936Direct, AnsiToUtf8EqualsTheTwoSteps) {
  int mismatches = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string in(1, static_cast<char>(a));
      if (b >= 0) in += static_cast<char>(b);
      for (const std::string& s : {in, in + "A", in + "\x81", "xxxxxxxx" + in + "yyyyyyyyy"})
        ExpectDirectEquals(cp936::ToUtf8, s, ThroughUtf16ToUtf8(s), mismatches);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Cp936Direct, Utf8ToAnsiEqualsTheTwoSteps) {
  int mismatches = 0;
  const int kinds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2,
                       0xC3, 0xDF, 0xE0, 0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int a : kinds)
    for (int b : kinds)
      for (int c : kinds)
        for (int d : kinds) {
          std::string in{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                         static_cast<char>(d)};
          for (const std::string& s : {in, in.substr(0, 3), "abcdefgh" + in + "ijklmnop"})
            ExpectDirectEquals(cp936::FromUtf8, s, ThroughUtf16ToAnsi(s), mismatches);
        }
  // Every three-byte character (the fast path) and its neighbours.
  for (int u = 0x800; u < 0x10000; ++u) {
    std::string s{static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (u & 0x3F))};
    ExpectDirectEquals(cp936::FromUtf8, s + s, ThroughUtf16ToAnsi(s + s), mismatches);
  }
  EXPECT_EQ(mismatches, 0);
}

// With room to spare the conversion goes sixteen bytes at a time through runs of ASCII and of
// three-byte characters (some of which give one byte: the euro sign 0x80, U+1000 and U+C774
// "?"; in the last text all give two). A piece that must go one character at a time, put at
// every offset of texts around one, two and three blocks long (cutting characters in two as
// well), must leave the result as the two steps give it.
TEST(Cp936Direct, Utf8ToAnsiWideStepAtEveryOffset) {
  std::string han;
  for (const char* c : {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE2\x82\xAC", "\xE9\xBE\xA0",
                        "\xE1\x80\x80", "\xEF\xBC\x8C", "\xEC\x9D\xB4", "\xEE\x80\x80"})
    han += c;
  // And characters that all give two bytes: 中文龠，U+E000.
  std::string twoByte;
  for (const char* c :
       {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE9\xBE\xA0", "\xEF\xBC\x8C", "\xEE\x80\x80"})
    twoByte += c;
  const std::string texts[] = {han + han, "0123456789abcdefghij" + han,
                               han.substr(0, 9) + "\r\n" + han,
                               twoByte + twoByte + twoByte + twoByte};
  const std::string pieces[] = {"",
                                "A",
                                std::string(1, '\0'),
                                "\xC3\xA9",
                                "\xE0\xA0\x80",
                                "\xE0\x80\x80",
                                "\xED\x9F\xBF",
                                "\xED\xA0\x80",
                                "\xF0\x9F\x98\x80",
                                "\x80",
                                "\xE4\xB8",
                                "\xE4"
                                "A"};
  int mismatches = 0;
  for (const std::string& text : texts) {
    for (size_t length : {15, 16, 17, 30, 31, 32, 45, 48}) {
      const std::string cut = text.substr(0, length);
      for (const std::string& piece : pieces) {
        for (size_t at = 0; at <= cut.size(); ++at) {
          std::string s = cut;
          s.insert(at, piece);
          ExpectDirectEquals(cp936::FromUtf8, s, ThroughUtf16ToAnsi(s), mismatches);
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

#ifdef _WIN32

// Every single byte and every lead/trail pair, each also followed by "A" so that what a lead
// byte consumes shows, against the live service.
TEST(Cp936Tables, DecodingMatchesWindowsOverTheWholeRange) {
  int mismatches = 0;
  for (int first = 0; first < 256; ++first) {
    for (int second = -1; second < 256; ++second) {
      unsigned char s[3] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second),
                            'A'};
      for (int n : {second < 0 ? 1 : 2, second < 0 ? 1 : 3}) {
        wchar_t live[4];
        char16_t ours[4];
        int a = MultiByteToWideChar(936, 0, reinterpret_cast<char*>(s), n, live, 4);
        int b = cp936::ToWide(reinterpret_cast<char*>(s), n, ours, 4);
        if (a != b || std::memcmp(live, ours, 2 * a) != 0) {
          if (++mismatches < 10) ADD_FAILURE() << std::hex << first << " " << second << " n=" << n;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Cp936Tables, EncodingMatchesWindowsForEveryUnit) {
  int mismatches = 0;
  for (int u = 0; u < 65536; ++u) {
    wchar_t unit = static_cast<wchar_t>(u);
    char live[4];
    char ours[4];
    int a = WideCharToMultiByte(936, 0, &unit, 1, live, 4, nullptr, nullptr);
    int b = cp936::FromWide(reinterpret_cast<char16_t*>(&unit), 1, ours, 4);
    if (a != b || std::memcmp(live, ours, a) != 0) {
      if (++mismatches < 10) ADD_FAILURE() << std::hex << u;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Each double-byte character lowercased by Windows (through UTF-16) where the lowercase form is
// itself a double-byte character of the code page.
TEST(Cp936Lower, MatchesWindowsForEveryDoubleByteCharacter) {
  int mismatches = 0;
  for (int code = 0x8100; code < 0xFF00; ++code) {
    char s[2] = {static_cast<char>(code >> 8), static_cast<char>(code)};
    wchar_t unit;
    if (MultiByteToWideChar(936, 0, s, 2, &unit, 1) != 1) continue;
    uint16_t expected = static_cast<uint16_t>(code);
    wchar_t lower = unit;
    CharLowerBuffW(&lower, 1);
    char back[4];
    wchar_t again;
    if (lower != unit && unit != L'?' &&
        WideCharToMultiByte(936, 0, &lower, 1, back, 4, nullptr, nullptr) == 2 &&
        MultiByteToWideChar(936, 0, back, 2, &again, 1) == 1 && again == lower) {
      expected = static_cast<uint16_t>((static_cast<unsigned char>(back[0]) << 8) |
                                       static_cast<unsigned char>(back[1]));
    }
    if (prisk::Cp936ToLower(static_cast<uint16_t>(code)) != expected) {
      if (++mismatches < 10) ADD_FAILURE() << std::hex << code;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The portable UTF-8 decoder (the one the Linux build uses) against the live service: every
// sequence of up to three bytes and four-byte sequences over bytes from every class, each
// followed by spaces so that the input never ends inside a sequence (where Wine departs from
// Windows; the converter tests cover that end).
TEST(Utf8Codec, DecodingMatchesWindows) {
  int mismatches = 0;
  auto check = [&](const unsigned char* s, int n) {
    wchar_t live[16];
    char16_t ours[16];
    int a = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(s), n, live, 16);
    int b = prisk::utf8::ToWide(reinterpret_cast<const char*>(s), n, ours, 16);
    int size = prisk::utf8::ToWide(reinterpret_cast<const char*>(s), n, nullptr, 0);
    if (a != b || size != b || std::memcmp(live, ours, 2 * a) != 0) {
      if (++mismatches < 10) {
        ADD_FAILURE() << std::hex << int(s[0]) << " " << int(s[1]) << " " << int(s[2]) << " "
                      << int(s[3]);
      }
    }
  };
  unsigned char s[8];
  for (int a = 0x80; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      for (int c = 0; c < (a >= 0xC2 ? 256 : 1); ++c) {
        std::memset(s, ' ', sizeof s);
        s[0] = a;
        s[1] = b;
        if (a >= 0xC2) s[2] = c;
        check(s, 8);
      }
    }
  }
  const int kinds[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                       0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int a = 0xF0; a <= 0xF4; ++a)
    for (int b : kinds)
      for (int c : kinds)
        for (int d : kinds) {
          std::memset(s, ' ', sizeof s);
          s[0] = a;
          s[1] = b;
          s[2] = c;
          s[3] = d;
          check(s, 8);
        }
  EXPECT_EQ(mismatches, 0);
  if (!RunningUnderWine()) return;
  // Wine ends a sequence cut short by the end of the input whole ("E4 41" is one U+FFFD);
  // that is the only place it and the decoder part, and the decoder follows Windows there.
  wchar_t live[4];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE4\x41", 2, live, 4), 1);
}

TEST(Utf8Codec, EncodingMatchesWindows) {
  int mismatches = 0;
  auto check = [&](const wchar_t* w, int n) {
    char live[16];
    char ours[16];
    int a = WideCharToMultiByte(CP_UTF8, 0, w, n, live, 16, nullptr, nullptr);
    int b = prisk::utf8::FromWide(reinterpret_cast<const char16_t*>(w), n, ours, 16);
    int size = prisk::utf8::FromWide(reinterpret_cast<const char16_t*>(w), n, nullptr, 0);
    if (a != b || size != b || std::memcmp(live, ours, a) != 0) {
      if (++mismatches < 10) ADD_FAILURE() << std::hex << int(w[0]) << " " << int(w[1]);
    }
  };
  for (int u = 0; u < 65536; ++u) {
    wchar_t w[2] = {static_cast<wchar_t>(u), L'A'};
    check(w, 1);
    check(w, 2);
  }
  const int kinds[] = {0x41, 0x7FF, 0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFF};
  for (int a : kinds)
    for (int b : kinds)
      for (int c : kinds) {
        wchar_t w[3] = {static_cast<wchar_t>(a), static_cast<wchar_t>(b), static_cast<wchar_t>(c)};
        check(w, 3);
      }
  EXPECT_EQ(mismatches, 0);
}

#endif  // _WIN32

}  // namespace
