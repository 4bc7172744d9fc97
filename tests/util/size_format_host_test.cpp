// Size formatting through the host: the int64 argument and the text result as EPL sees them.
#include <gtest/gtest.h>

#include "support/host_session.h"

namespace {

TEST(FormatSizeCommand, ThroughTheHost) {
  prisk_test::HostSession host;
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {{"1152", "1.13 KB"},
               {"-4294967296", "0 B"},
               {"1073741823", "1024.00 MB"},
               {"9223372036854775807", "8589934592.00 GB"}};
  for (const auto& c : cases) {
    auto answer = host.Call("澄砾格式化文件大小", {{{"int64", c.bytes}}});
    EXPECT_EQ(answer["result"]["text"], c.text) << c.bytes;
  }
  // Left out: the host passes zero.
  EXPECT_EQ(host.Call("PriskFormatSize", {{{"omit", true}}})["result"]["text"], "0 B");
  host.ExpectCleanAudit();
}

}  // namespace
