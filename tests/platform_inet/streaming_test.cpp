// Body streaming of the platform's client: the send step stops at the final headers, reads
// deliver the body in the caller's pieces, closing aborts, failures leave nothing to query.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform_inet/inet_test_support.h"

namespace prisk::inet::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Looks at what the client hands over when a body is very long, chunked, cut short or never comes.
// Each test picks a server target, or a dead port, that produces its case. Where the result of a
// single read matters, the tests call PlatformClient().Read directly, since ReadAll ends the same
// way after a failure as after a finished body.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

using InetStreaming = ServerTest;

TEST_F(InetStreaming, StatusOfAnEndlessBodyWithoutDownloadingItAndCloseAborts) {
  Clock::time_point start = Clock::now();
  Exchange exchange(port(), "GET", "/slow");
  ASSERT_TRUE(exchange.Send());
  EXPECT_EQ(exchange.Status(), 200);
  EXPECT_EQ(exchange.Query(kQueryContentLength).value_or(""), "100000000");
  char buffer[16];
  uint32_t read = 0;
  ASSERT_TRUE(PlatformClient().Read(exchange.request(), buffer, sizeof buffer, &read));
  EXPECT_GE(read, 1u);
  // Closing comes before the clock is read, so a close that waited for the rest of the 100,000,000
  // bytes would break the limit.
  exchange.CloseRequest();
  EXPECT_LT(SecondsSince(start), 3.0);
}

TEST_F(InetStreaming, ChunkedBodyReadInSmallAndLargePieces) {
  std::string expected;
  // 251 does not divide the piece sizes (byte 1000 is 247, not 0), so a lost or repeated piece
  // shifts the pattern and shows.
  for (int i = 0; i < 300000; ++i) expected += static_cast<char>(i % 251);
  for (uint32_t piece : {1000u, 1u << 20}) {
    Exchange exchange(port(), "GET", "/pieces?size=300000");
    ASSERT_TRUE(exchange.Send());
    EXPECT_FALSE(exchange.Query(kQueryContentLength));
    std::string body = exchange.ReadAll(piece);
    EXPECT_EQ(body.size(), expected.size()) << piece;
    EXPECT_TRUE(body == expected) << piece;
    char extra[8];
    // Starts at 1 so that the 0 checked below must come from the call.
    uint32_t read = 1;
    EXPECT_TRUE(PlatformClient().Read(exchange.request(), extra, sizeof extra, &read));
    EXPECT_EQ(read, 0u);
  }
}

TEST_F(InetStreaming, TruncatedBodyEndsTheReadsWithWhatArrived) {
  Exchange exchange(port(), "GET", "/truncated");
  ASSERT_TRUE(exchange.Send());
  // ReadAll's last read may fail or give 0 bytes here; only the 400 bytes count.
  EXPECT_EQ(exchange.ReadAll(100), std::string(400, 'y'));
}

TEST_F(InetStreaming, RefusedConnectionFailsTheSendAndEveryQuery) {
  Exchange exchange(UnusedPort());
  EXPECT_FALSE(exchange.Send());
  for (uint32_t level : {kQueryStatusCode, kQueryRawHeadersCrlf, kQueryContentType}) {
    uint32_t length = 0, error = 0;
    EXPECT_FALSE(
        PlatformClient().Query(exchange.request(), level, nullptr, &length, nullptr, &error));
    EXPECT_EQ(error, kErrorHeaderNotFound) << level;
  }
  char buffer[8];
  uint32_t read = 7;
  PlatformClient().Read(exchange.request(), buffer, sizeof buffer, &read);
  EXPECT_EQ(read, 0u);
}

}  // namespace
}  // namespace prisk::inet::testing

#endif  // _WIN32
