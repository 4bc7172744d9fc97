// Keywords holding a zero byte, found by fuzzing: the search must treat each keyword as a text
// ending at its first zero byte and never read past the text's terminator.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "util/keyword_extract.h"

namespace {

using namespace std::string_literals;

struct Case {
  const char* what;
  std::string start1, start2, end;
  bool caseSensitive;
  const char* expected;
  int position;  // the end position stored, -1 when none is
};

TEST(KeywordExtractRegression, KeywordsEndAtTheirFirstZeroByte) {
  const Case cases[] = {
      // strstr matched "a" only, and the piece then began 3 bytes past the terminator.
      {"exact, rest of the text", "a\0zz"s, "", "", true, "y", -1},
      {"folded, rest of the text", "A\0zz"s, "", "", false, "y", -1},
      // strchr found the terminator and the search went on behind it.
      {"folded, zero first byte", "\0a"s, "", "", false, "", -1},
      {"exact, zero first byte", "\0a"s, "", "", true, "", -1},
      {"second start keyword empty", "x"s, "\0a"s, "y", false, "a", 3},
      {"end keyword cut", "x"s, "", "y\0q"s, true, "a", 3},
      {"end keyword zero first byte", "x"s, "", "\0q"s, false, "ay", -1},
  };
  for (const Case& c : cases) {
    // An exact-size copy, so that a read past the terminator leaves the block.
    const char source[] = "xay";
    auto text = std::make_unique<char[]>(sizeof source);
    std::memcpy(text.get(), source, sizeof source);
    int32_t position = -1;
    prisk::ExtractOptions options;
    options.caseSensitive = c.caseSensitive;
    const std::string piece =
        prisk::ExtractBetweenKeywords(text.get(), c.start1, c.start2, c.end, 0, &position, options);
    EXPECT_EQ(piece, c.expected) << c.what;
    EXPECT_EQ(position, c.position) << c.what;
  }
}

}  // namespace
