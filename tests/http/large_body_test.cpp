// Bodies of stated length, large enough to go straight into the host block, from a real server:
// the bytes as received on both builds when the length is right, when the connection ends
// before it, and for HEAD; the host's memory clean afterwards in every case.
#include <gtest/gtest.h>

#include <string>

#include "http_test_env.h"

namespace {

using namespace http_test;

// The crafted server's body pattern (tests/servers/crafted_server.py).
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
  return s;
}

TEST(LargeBody, BytesAsReceivedWhateverTheStatedLength) {
  REQUIRE_SERVERS();
  struct Case {
    size_t sent;
    size_t stated;
  };
  // Around the length from which the block is asked for (512 KB), one piece of the read loop
  // (1 MB) and beyond; then bodies that end early, by a little and by most of the block.
  const Case cases[] = {{524287, 524287}, {524288, 524288}, {524289, 524289},
                        {1048577, 1048577}, {3000000, 3000000}, {1400000, 1500000},
                        {600000, 4000000}};
  prisk_test::HostSession host;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sent) + " of " + std::to_string(c.stated));
    const std::string url = Url(TestServers().http, "/truncated?sent=" + std::to_string(c.sent) +
                                                        "&length=" + std::to_string(c.stated));
    json answer = Http(host, kReadFile, HttpArgs(url).Outs("", "head"));
    const std::string bytes = ResultBytes(answer);
    EXPECT_EQ(bytes.size(), c.sent);
    EXPECT_TRUE(bytes == Pattern(c.sent));
    EXPECT_NE(OutText(answer, "head").find("Content-Length: " + std::to_string(c.stated)),
              std::string::npos);
  }
  host.ExpectCleanAudit();
}

TEST(LargeBody, HeadAndStatusOnlyHaveNoBody) {
  REQUIRE_SERVERS();
  prisk_test::HostSession host;
  const std::string url = Url(TestServers().http, "/large?mb=2");
  EXPECT_TRUE(IsNull(Http(host, kReadFile, HttpArgs(url).Verb("HEAD"))));
  EXPECT_EQ(ResultInt64(Http(host, kLength, HttpArgs(url))), 2 << 20);
  EXPECT_EQ(ResultBytes(Http(host, kReadFile, HttpArgs(url))).size(), size_t{2} << 20);
  host.ExpectCleanAudit();
}

}  // namespace
