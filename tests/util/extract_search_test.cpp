// The extraction's quick search (candidate bytes, boundaries found by looking back) against a
// plain walk that steps one character at a time from the start position over the folded copy, on
// random texts full of lead bytes, letters and markup.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "encoding/cp936_lower.h"
#include "util/keyword_extract.h"

namespace {

bool IsLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// The characters of `s` from `from`, with their offsets, and the bytes of the text's folded
// copy (made character by character from its first byte) from `from` on.
struct Walked {
  std::string bytes;           // folded text from `from` on
  std::vector<size_t> starts;  // offsets (into s) where a character begins
};

size_t CharLength(const std::string& s, size_t i) {
  return IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

Walked WalkFrom(const std::string& s, size_t from, bool caseSensitive) {
  Walked w;
  std::string folded = s;
  for (size_t i = 0; i < s.size() && !caseSensitive; i += CharLength(s, i)) {
    if (CharLength(s, i) == 2) {
      uint16_t ch =
          static_cast<uint16_t>(static_cast<uint8_t>(s[i]) << 8 | static_cast<uint8_t>(s[i + 1]));
      uint16_t f = prisk::Cp936ToLower(ch);
      folded[i] = static_cast<char>(f >> 8);
      folded[i + 1] = static_cast<char>(f & 0xFF);
    } else {
      folded[i] = static_cast<char>(prisk::Cp936ToLower(static_cast<uint8_t>(s[i])));
    }
  }
  for (size_t i = from; i < s.size(); i += CharLength(s, i)) w.starts.push_back(i);
  w.bytes = folded.substr(std::min(from, s.size()));
  return w;
}

std::string Fold(const std::string& k) { return WalkFrom(k, 0, false).bytes; }

size_t PlainFind(const std::string& s, const std::string& k, size_t from, bool caseSensitive) {
  if (from > s.size()) return std::string::npos;
  Walked w = WalkFrom(s, from, caseSensitive);
  const std::string key = caseSensitive ? k : Fold(k);
  for (size_t start : w.starts) {
    if (w.bytes.compare(start - from, key.size(), key) == 0) return start;
  }
  return std::string::npos;
}

std::string PlainExtract(const std::string& s, const std::string& k1, const std::string& end,
                         size_t from, bool caseSensitive, int32_t& position) {
  size_t m = PlainFind(s, k1, from, caseSensitive);
  if (m == std::string::npos) return "";
  size_t a = m + k1.size();
  size_t c = PlainFind(s, end, a, caseSensitive);
  if (c == std::string::npos) return "";
  position = static_cast<int32_t>(c + end.size());
  return s.substr(a, c - a);
}

TEST(ExtractSearch, AgreesWithAPlainCharacterWalk) {
  const std::string pool[] = {"\x81",     "\xA3", "\xC1", "\xE1", "\xD6\xD0", "\xA3\xC1",
                              "\xA3\xE1", "a",    "A",    "b",    "B",        "<",
                              ">",        "[",    "]",    "=",    "x"};
  const std::string keys[] = {"a",     "A",     "<",  "[a]",      "b=",   "\xE1", "\xA3\xE1",
                              "\xC1[", "a\xA3", "]<", "\xD6\xD0", "\xC1", "=x",   "\xA3"};
  std::mt19937 random(3);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    int pieces = static_cast<int>(random() % 30);
    for (int i = 0; i < pieces; ++i) text += pool[random() % std::size(pool)];
    const std::string& k1 = keys[random() % std::size(keys)];
    const std::string& end = keys[random() % std::size(keys)];
    const size_t from = random() % (text.size() + 1);
    const bool caseSensitive = random() % 2 == 0;
    int32_t expectedPosition = -7, position = -7;
    std::string expected = PlainExtract(text, k1, end, from, caseSensitive, expectedPosition);
    prisk::ExtractOptions options;
    options.caseSensitive = caseSensitive;
    std::string got = prisk::ExtractBetweenKeywords(text.c_str(), k1, "", end,
                                                    static_cast<int32_t>(from), &position, options);
    ASSERT_EQ(got, expected) << "round " << round;
    ASSERT_EQ(position, expectedPosition) << "round " << round;
  }
}

}  // namespace
