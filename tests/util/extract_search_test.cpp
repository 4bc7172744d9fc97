// The extraction's quick search (candidate bytes, boundaries found by looking back) against a
// plain walk that steps one character at a time from the start position, on random texts full
// of lead bytes, letters and markup.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "encoding/cp936_lower.h"
#include "util/keyword_extract.h"

namespace {

bool IsLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

// The characters of `s` from `from`, each folded unless case-sensitive, with their offsets.
struct Walked {
  std::string bytes;           // folded text from `from` on
  std::vector<size_t> starts;  // offsets (into s) where a character begins
};

Walked WalkFrom(const std::string& s, size_t from, bool caseSensitive) {
  Walked w;
  for (size_t i = from; i < s.size();) {
    w.starts.push_back(i);
    auto b0 = static_cast<uint8_t>(s[i]);
    if (IsLead(b0) && i + 1 < s.size()) {
      uint16_t ch = static_cast<uint16_t>(b0 << 8 | static_cast<uint8_t>(s[i + 1]));
      uint16_t f = caseSensitive ? ch : prisk::Cp936ToLower(ch);
      w.bytes += static_cast<char>(f >> 8);
      w.bytes += static_cast<char>(f & 0xFF);
      i += 2;
    } else {
      w.bytes += static_cast<char>(caseSensitive ? b0 : prisk::Cp936ToLower(b0));
      i += 1;
    }
  }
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
