// Texts and keywords that make a character-by-character comparison slow (every position almost
// matches a long keyword): the search's work stays within a small multiple of the text, and its
// answers stay those of a plain walk on texts built to exercise the automaton's fallbacks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "encoding/cp936_lower.h"
#include "util/keyword_extract.h"
#include "util/keyword_extract_search.h"

namespace {

struct WorstCase {
  const char* what;
  std::string text;
  std::string keyword;  // folded (lowercase) already
  size_t expected;      // offset of the first match, or npos
};

TEST(ExtractWorstCase, WorkStaysLinearInTheText) {
  const size_t n = 1 << 20;
  const std::string as(n, 'a');
  std::string pairs;  // 中 repeated: lead-range bytes only, every other offset a second byte
  while (pairs.size() < n) pairs += "\xD6\xD0";
  const WorstCase cases[] = {
      {"a run, then b", as, std::string(5000, 'a') + "b", std::string::npos},
      {"b, then a run", as, "b" + std::string(5000, 'a'), std::string::npos},
      {"found at the end", as + "b", std::string(5000, 'a') + "b", n - 5000},
      {"period two",
       [&] {
         std::string t;
         while (t.size() < n) t += "ab";
         return t;
       }(),
       [] {
         std::string k;
         while (k.size() < 4000) k += "ab";
         return k + "b";
       }(),
       std::string::npos},
      // Every other candidate is a second byte: the look back must not start over each time.
      {"second bytes", pairs, "\xD0\xD6" + std::string(2000, '\xD0'), std::string::npos},
      {"double-byte run", pairs,
       [] {
         std::string k;
         while (k.size() < 4000) k += "\xD6\xD0";
         return k + "x";
       }(),
       std::string::npos},
  };
  for (const WorstCase& c : cases) {
    for (bool caseSensitive : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (caseSensitive ? ", case-sensitive" : ", folded"));
      prisk::KeywordSearch search(reinterpret_cast<const uint8_t*>(c.text.c_str()), caseSensitive);
      const size_t found = search.Find(c.keyword, 0);
      EXPECT_EQ(found,
                c.expected == std::string::npos ? prisk::KeywordSearch::kNotFound : c.expected);
      EXPECT_LE(search.work(), 3 * c.text.size());
    }
  }
}

TEST(ExtractWorstCase, FiveMegabytesOfOneLetterEndQuickly) {
  // The case that once took minutes: 5 MiB of "a", searched for 5 000 "a" and a "b".
  const std::string text(5 << 20, 'a');
  const std::string keyword = std::string(5000, 'a') + "b";
  for (bool caseSensitive : {true, false}) {
    prisk::ExtractOptions options;
    options.caseSensitive = caseSensitive;
    int32_t position = -1;
    EXPECT_EQ(prisk::ExtractBetweenKeywords(text.c_str(), keyword, "", "", 0, &position, options),
              "");
    EXPECT_EQ(prisk::ExtractBetweenKeywords(text.c_str(), "a", "", keyword, 0, &position, options),
              "");
    EXPECT_EQ(position, -1);
    const std::string found = text + keyword + "tail";
    EXPECT_EQ(prisk::ExtractBetweenKeywords(found.c_str(), keyword, "", "", 0, &position, options),
              "tail");
  }
}

bool IsLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }

size_t CharLength(const std::string& s, size_t i) {
  return IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The text's characters from its first byte, folded unless case-sensitive.
std::string Folded(const std::string& s, bool caseSensitive) {
  std::string bytes;
  for (size_t i = 0; i < s.size(); i += CharLength(s, i)) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    const size_t length = CharLength(s, i);
    uint16_t ch =
        length == 2 ? static_cast<uint16_t>(b0 << 8 | static_cast<uint8_t>(s[i + 1])) : b0;
    if (!caseSensitive) ch = prisk::Cp936ToLower(ch);
    if (length == 2) bytes += static_cast<char>(ch >> 8);
    bytes += static_cast<char>(ch & 0xFF);
  }
  return bytes;
}

// The first offset where a character begins, stepping from `from`, and the folded copy holds
// the folded keyword.
size_t PlainFind(const std::string& s, const std::string& k, size_t from, bool caseSensitive) {
  const std::string folded = Folded(s, caseSensitive);
  const std::string key = caseSensitive ? k : Folded(k, false);
  for (size_t start = from; start < s.size(); start += CharLength(s, start)) {
    if (folded.compare(start, key.size(), key) == 0) return start;
  }
  return prisk::KeywordSearch::kNotFound;
}

TEST(ExtractWorstCase, RepetitiveKeywordsAgreeWithAPlainWalk) {
  // Few distinct bytes, lead bytes and letters of both widths among them, keywords made of the
  // same pieces: partial matches overlap, fail part-way and begin on second bytes all the time.
  const std::string pieces[] = {"\xA3",  "\xA3\xA3", "\xD6\xD0", "<",        "<<",
                                "\xA3<", "a",        "A",        "\xA3\xC1", "\xA3\xE1"};
  std::mt19937 random(17);
  for (int round = 0; round < 5000; ++round) {
    std::string text, keyword;
    const int textPieces = static_cast<int>(random() % 40);
    for (int i = 0; i < textPieces; ++i) text += pieces[random() % std::size(pieces)];
    const int keyPieces = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < keyPieces; ++i) keyword += pieces[random() % std::size(pieces)];
    const size_t from = random() % (text.size() + 1);
    const bool caseSensitive = random() % 2 == 0;
    prisk::KeywordSearch search(reinterpret_cast<const uint8_t*>(text.c_str()), caseSensitive);
    const std::string key = caseSensitive ? keyword : prisk::FoldKeyword(keyword);
    ASSERT_EQ(search.Find(key, from), PlainFind(text, keyword, from, caseSensitive))
        << "round " << round << " from " << from;
  }
}

}  // namespace
