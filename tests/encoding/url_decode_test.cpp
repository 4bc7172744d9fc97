// The URL decoder's core against a plain one-token-at-a-time decoder kept here: structured cases
// at every offset of a long block, and random texts rich in the characters the rules turn on.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "encoding/url_codec.h"

namespace {

int Hex(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The rules read straight: "+" is a space; "%" with two characters after it is the value of the
// hex digits at its start (one or two), or the value the previous escape or "+" left when the
// first is no digit (0 at the start); a shorter "%" ends the text, and so does a zero byte.
// Without `stopAtZero` the zero bytes are kept: the length the decoder counts ahead.
std::string Reference(const std::string& in, bool stopAtZero = true) {
  std::string out;
  int last = 0;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    int value = c;
    if (c == '%') {
      if (in.size() - i < 3) break;
      int high = Hex(static_cast<unsigned char>(in[i + 1]));
      int low = Hex(static_cast<unsigned char>(in[i + 2]));
      value = high < 0 ? last : (low < 0 ? high : high * 16 + low);
      last = value;
      i += 3;
    } else {
      if (c == '+') value = last = ' ';
      ++i;
    }
    if (value == 0 && stopAtZero) break;
    out.push_back(static_cast<char>(value));
  }
  return out;
}

std::string Printable(const std::string& s) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F) {
      r.push_back(static_cast<char>(c));
    } else {
      r += "\\x";
      r.push_back(kHex[c >> 4]);
      r.push_back(kHex[c & 15]);
    }
  }
  return r;
}

// Input and output in heap blocks of their exact sizes, so that a read past the text or a write
// past the room the caller provides (the counted length and the spare bytes, or the `count`
// bytes when they are less) is caught under AddressSanitizer.
std::string Decode(prisk::UrlDecodePath path, const std::string& in) {
  std::unique_ptr<char[]> text(new char[in.size()]);
  std::copy(in.begin(), in.end(), text.get());
  const size_t counted = prisk::UrlDecodedLength(text.get(), in.size());
  EXPECT_EQ(counted, Reference(in, false).size()) << Printable(in);
  std::unique_ptr<char[]> out(new char[std::min(in.size(), counted + prisk::kUrlDecodeSpare)]);
  size_t n = prisk::UrlDecodeBytesWith(path, text.get(), in.size(), out.get());
  EXPECT_LE(n, in.size());
  return std::string(out.get(), std::min(n, in.size()));
}

// Every way of decoding this processor runs, beside the one UrlDecodeBytes picks.
const std::vector<prisk::UrlDecodePath>& Paths() {
  static const std::vector<prisk::UrlDecodePath> paths = [] {
    std::vector<prisk::UrlDecodePath> p;
    for (auto path :
         {prisk::UrlDecodePath::kScalar, prisk::UrlDecodePath::kSse2, prisk::UrlDecodePath::kSsse3})
      if (prisk::UrlDecodePathAvailable(path)) p.push_back(path);
    return p;
  }();
  return paths;
}

// Whether every path and UrlDecodeBytes itself decode `in` as the reference does.
bool DecodesAsReference(const std::string& in) {
  const std::string expected = Printable(Reference(in));
  bool same = true;
  for (prisk::UrlDecodePath path : Paths()) {
    std::string got = Printable(Decode(path, in));
    EXPECT_EQ(got, expected) << "path " << static_cast<int>(path) << ", text " << Printable(in);
    same = same && got == expected;
  }
  std::unique_ptr<char[]> out(new char[in.size()]);
  std::string got(out.get(), prisk::UrlDecodeBytes(in.data(), in.size(), out.get()));
  EXPECT_EQ(Printable(got), expected) << Printable(in);
  return same && Printable(got) == expected;
}

TEST(UrlDecodeBytes, TheProcessorRunsTheScalarAndTheBestPath) {
  ASSERT_FALSE(Paths().empty());
  EXPECT_EQ(Paths().front(), prisk::UrlDecodePath::kScalar);
#if defined(__i386__) || defined(__x86_64__)
  // Every machine these builds run on has SSE2; without it the vector code would go untested.
  EXPECT_TRUE(prisk::UrlDecodePathAvailable(prisk::UrlDecodePath::kSse2));
#endif
}

TEST(UrlDecodeBytes, ReferenceAgreesWithHandWorkedCases) {
  // The reference itself is checked on a few cases worked out by hand.
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"a+b%41%4a", "a bAJ"},
      {"%4Zq", "\x04q"},
      {"%ZZx", ""},
      {"+%ZZ", "  "},
      {"%41%G0", "AA"},
      {"ab%4", "ab"},
      {"ab%", "ab"},
      {"x%00y", "x"},
      {std::string("x\0y", 3), "x"},
      {"%e4%B8%AD", "\xE4\xB8\xAD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(Reference(c.in)), Printable(c.out)) << Printable(c.in);
    DecodesAsReference(c.in);
  }
}

TEST(UrlDecodeBytes, EveryRuleAtEveryOffsetOfALongText) {
  // Each piece lands at every place of the sixteen-character blocks and of the last characters,
  // behind plain text, escapes or "+" (which set the value a digitless escape repeats).
  const std::string pieces[] = {
      "%41",      "%4Z",          "%ZZ",          "%Z1",  "%%41",
      "%%%",      "%+1",          "+%GG",         "%00",  "%0",
      "%",        "%a",           "%fF",          "%80",  "%FF",
      "%7f",      "%%",           "++",           "%0G",  std::string(1, '\0'),
      "\xD6\xD0", "%D6%D0%CE%C4", "%e4%b8%ad%ZZ", "%41%4"};
  const std::string leads[] = {"", "+", "%5A", "%0A%ZZ"};
  for (const std::string& lead : leads) {
    for (const std::string& piece : pieces) {
      for (size_t before = 0; before <= 40; ++before) {
        for (size_t after : {0, 1, 2, 3, 20}) {
          std::string in = lead + std::string(before, 'a') + piece + std::string(after, 'b');
          ASSERT_TRUE(DecodesAsReference(in));
        }
      }
    }
  }
}

TEST(UrlDecodeBytes, RandomTextsRichInEscapes) {
  std::mt19937 rng(20240601);
  // Characters the rules turn on, weighted so escapes, digitless escapes, "+" and zero bytes
  // all appear, besides bytes of every value.
  const std::string alphabet = "%%%%%%++09afAFgzZ  G";
  // Dense rounds put a rule character almost everywhere; sparse ones leave long stretches of
  // letters and well-formed escapes between them, as real text has.
  auto character = [&](int zero_odds, bool dense) -> char {
    if (!dense && rng() % 16 != 0) return static_cast<char>('a' + rng() % 26);
    unsigned r = rng() % 100;
    if (r < static_cast<unsigned>(zero_odds)) return '\0';
    if (r < 60) return alphabet[rng() % alphabet.size()];
    return static_cast<char>(rng() % 256);
  };
  for (int round = 0; round < 20000; ++round) {
    size_t length = round % 10 == 0 ? rng() % 400 : rng() % 64;
    int zero_odds = round % 3 == 0 ? 0 : 1;
    bool dense = round % 2 == 0;
    std::string in;
    while (in.size() < length) {
      if (rng() % 4 == 0) {
        // A well-formed escape of any byte, in either case.
        static const char kUpper[] = "0123456789ABCDEF";
        static const char kLower[] = "0123456789abcdef";
        unsigned b = rng() % 256;
        const char* digits = rng() % 2 ? kUpper : kLower;
        if (b == 0 && zero_odds == 0) b = 1;
        in.push_back('%');
        in.push_back(digits[b >> 4]);
        in.push_back(digits[b & 15]);
      } else {
        in.push_back(character(zero_odds, dense));
      }
    }
    ASSERT_TRUE(DecodesAsReference(in));
  }
}

TEST(UrlDecodeBytes, RunsOfEscapesBrokenAtEveryOffset) {
  // Text that is all escapes goes sixteen escapes at a time; every break of the pattern, at each
  // place of a run and in runs of lengths around it, must decode as the rules say.
  static const char kHex[] = "0123456789ABCDEF";
  std::string run;
  for (unsigned k = 0; k < 60; ++k) {
    unsigned b = 0x80 + (k * 29) % 128;
    run += {'%', kHex[b >> 4], kHex[b & 15]};
  }
  const std::string breaks[] = {"a", "%4", "%ZZ", "%G1", "%1G", "%00", "%%4", "+", "%e4", "%0a"};
  for (size_t escapes : {15, 16, 17, 18, 31, 32, 33, 48, 60}) {
    const std::string base = run.substr(0, escapes * 3);
    ASSERT_TRUE(DecodesAsReference(base));
    for (size_t at = 0; at < std::min<size_t>(base.size(), 100); ++at) {
      for (const std::string& piece : breaks) {
        std::string in = base;
        in.replace(at, std::min(piece.size(), in.size() - at), piece);
        ASSERT_TRUE(DecodesAsReference(in)) << escapes << " " << at;
        ASSERT_TRUE(DecodesAsReference("xy" + in + "z")) << escapes << " " << at;
      }
    }
  }
}

TEST(UrlDecodeBytes, LongTextsOfEveryByteValue) {
  // Escapes of all 255 nonzero values and the raw bytes among them, with the zero byte last.
  std::string escaped, raw, expected;
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned b = 1; b < 256; ++b) {
    escaped += {'%', kHex[b >> 4], kHex[b & 15]};
    if (b != '%' && b != '+') raw.push_back(static_cast<char>(b));
  }
  for (const std::string& in :
       {escaped + "%00tail", raw + raw + std::string(1, '\0') + "tail", escaped + raw + escaped}) {
    ASSERT_TRUE(DecodesAsReference(in));
  }
}

}  // namespace
