// Requests of one thread that are open at the same time: they share the thread's transfer
// machinery, and each must still end as its own, whichever of them is driving when the other's
// end comes, and whatever order the caller reads them in.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "platform_inet/inet_test_support.h"

namespace prisk::inet::testing {
namespace {

using InetThreadTransfers = ServerTest;

// The server's /pieces body: bytes i % 251, sent chunked.
std::string Pieces(size_t size) {
  std::string bytes;
  for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i % 251);
  return bytes;
}

// After the body, a read gives 0 bytes and succeeds: the transfer ended, it did not time out.
void ExpectCleanEnd(Exchange& exchange, const char* which) {
  char extra[8];
  uint32_t read = 1;
  EXPECT_TRUE(PlatformClient().Read(exchange.request(), extra, sizeof extra, &read)) << which;
  EXPECT_EQ(read, 0u) << which;
}

// The server sends /pieces in 70 000-byte chunks 10 ms apart, so the short body ends while the
// long one is being read.
TEST_F(InetThreadTransfers, OneReadToItsEndWhileTheOtherWaits) {
  Exchange shorter(port(), "GET", "/pieces?size=140000");
  Exchange longer(port(), "GET", "/pieces?size=490000");
  ASSERT_TRUE(shorter.Send());
  ASSERT_TRUE(longer.Send());
  EXPECT_TRUE(longer.ReadAll(1000) == Pieces(490000));
  ExpectCleanEnd(longer, "longer");
  EXPECT_TRUE(shorter.ReadAll(70000) == Pieces(140000));
  ExpectCleanEnd(shorter, "shorter");
}

TEST_F(InetThreadTransfers, ReadsTakenInTurns) {
  Exchange first(port(), "GET", "/pieces?size=90000");
  Exchange second(port(), "GET", "/pieces?size=420000");
  ASSERT_TRUE(first.Send());
  ASSERT_TRUE(second.Send());
  std::string bodies[2];
  bool open[2] = {true, true};
  Exchange* exchanges[2] = {&first, &second};
  char buffer[4096];
  while (open[0] || open[1]) {
    for (int i = 0; i < 2; ++i) {
      if (!open[i]) continue;
      uint32_t read = 0;
      ASSERT_TRUE(PlatformClient().Read(exchanges[i]->request(), buffer, sizeof buffer, &read));
      bodies[i].append(buffer, read);
      open[i] = read > 0;
    }
  }
  EXPECT_TRUE(bodies[0] == Pieces(90000));
  EXPECT_TRUE(bodies[1] == Pieces(420000));
}

}  // namespace
}  // namespace prisk::inet::testing

#endif  // _WIN32
