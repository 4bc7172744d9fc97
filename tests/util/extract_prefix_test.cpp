// The terminator scan in front of a start position, on every way the processor has: a zero at
// every offset of texts around the 64-byte step at every alignment, a zero just past the count
// (which must not be seen), and start positions around the end of a long text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/keyword_extract.h"
#include "util/keyword_extract_prefix.h"

namespace {

using prisk::ZeroScanPath;

TEST(ExtractPrefix, EveryWayFindsExactlyTheZerosInFrontOfTheCount) {
  std::vector<char> buffer(512 + 64, 'x');
  for (ZeroScanPath path :
       {ZeroScanPath::kScalar, ZeroScanPath::kMemchr, ZeroScanPath::kSse2, ZeroScanPath::kAvx2}) {
    if (!prisk::ZeroScanPathAvailable(path)) continue;
    int failures = 0;
    for (size_t shift = 0; shift < 64; ++shift) {
      char* text = buffer.data() + shift;
      for (size_t count : {0, 1, 15, 63, 64, 65, 127, 128, 129, 191, 255, 256, 300, 511}) {
        // No zero in front of the count, one right behind it.
        text[count] = '\0';
        if (!prisk::NoZeroByteInWith(path, text, count)) ++failures;
        text[count] = 'x';
        for (size_t at = 0; at < count; ++at) {
          text[at] = '\0';
          if (prisk::NoZeroByteInWith(path, text, count)) ++failures;
          text[at] = 'x';
        }
      }
    }
    EXPECT_EQ(failures, 0) << "path " << static_cast<int>(path);
  }
}

// Positions up to the end find what a plain search finds; positions past it find nothing.
TEST(ExtractPrefix, StartPositionsAroundTheEndOfALongText) {
  std::string page;
  for (int i = 0; i < 40; ++i) page += "<a>" + std::to_string(i) + "</a>";
  const auto length = static_cast<int32_t>(page.size());
  // An exact-size copy, so that a read past the terminator leaves the block.
  std::vector<char> exact(page.c_str(), page.c_str() + page.size() + 1);
  prisk::ExtractOptions options;
  options.caseSensitive = true;
  for (int32_t from = 0; from <= length + 70; ++from) {
    int32_t end = -1;
    const std::string piece =
        prisk::ExtractBetweenKeywords(exact.data(), "<a>", "", "</a>", from, &end, options);
    std::string expected;
    int32_t expectedEnd = -1;
    const size_t a = from <= length ? page.find("<a>", static_cast<size_t>(from)) : page.npos;
    if (a != page.npos) {
      const size_t c = page.find("</a>", a + 3);
      expected = page.substr(a + 3, c - a - 3);
      expectedEnd = static_cast<int32_t>(c + 4);
    }
    EXPECT_EQ(piece, expected) << from;
    EXPECT_EQ(end, expectedEnd) << from;
  }
}

}  // namespace
