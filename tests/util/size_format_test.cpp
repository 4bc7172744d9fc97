// Size formatting: units, bounds, the half-up rounding and the low-32-bit byte counts.
#include <gtest/gtest.h>

#include "util/size_format.h"

namespace {

TEST(FormatSize, Table) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {1152, "1.13 KB"},  // 1.125: an exact half rounds up
      {1536, "1.50 KB"},
      {1029, "1.00 KB"},  // 1.0048828125
      {1034, "1.01 KB"},  // 1.009765625
      {2600, "2.54 KB"},  // 2.5390625
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {1179648, "1.13 MB"},  // 1.125
      {1073741823, "1024.00 MB"},
      {1073741824, "1.00 GB"},
      {4294967296, "4.00 GB"},
      {INT64_MAX, "8589934592.00 GB"},
      {-5, "-5 B"},
      {-4294967296, "0 B"},
      {-4294967297, "-1 B"},
      {INT64_MIN, "0 B"},
  };
  for (const auto& c : cases) EXPECT_EQ(prisk::FormatSize(c.bytes), c.text) << c.bytes;
}

}  // namespace
